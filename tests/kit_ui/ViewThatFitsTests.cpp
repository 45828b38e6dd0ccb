// A view that shows the first of its candidates that fits: the candidates it does not show are measured but
// must not answer a pointer, a shortcut or an assistive tool, even when they hold the same controls.
#include "FakeTextEngine.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kit;

TEST(ViewThatFits, OnlyTheShownCandidateAnswersPointerKeysAndQueries)
{
    struct Case {
        const char* what;
        Size window;
        const char* shown;
    };
    for (const Case& c : {Case{"a tall window shows the full layout", {300, 400}, "full"},
                          Case{"a short one the compact layout", {300, 120}, "compact"}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        const auto go = [&log](const char* from) {
            return Button("go", [&log, from] { log.push_back(from); })
                .keyboardShortcut(KeyboardShortcut::defaultAction())
                .accessibilityIdentifier("go");
        };
        ViewHost host(
            [&] {
                return ViewThatFits(Axis::vertical, {VStack({Text("a").frame(200, 150),
                                                             Text("b").frame(200, 150), go("full")}),
                                                     VStack({Text("a").frame(200, 40), go("compact")})});
            },
            std::make_shared<FakeTextEngine>());
        host.setSize(c.window);

        const auto found = host.findAll(ViewQuery::byIdentifier("go"));
        ASSERT_EQ(found.size(), 1u) << "the hidden candidate's button is not listed";
        EXPECT_LE(found.front().frame.maxY(), c.window.height);
        host.press(found.front());
        host.keyPressed({Key::enter, {}, {}});
        EXPECT_EQ(log, (std::vector<std::string>{c.shown, c.shown}));
    }
}

} // namespace
