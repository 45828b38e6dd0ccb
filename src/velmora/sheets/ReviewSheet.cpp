/*
 * Builds the evening review sheet, which has two faces: a form to fill in and a short confirmation
 * once the review is saved. The fields write each change straight into the model's review draft
 * through draftField, so the save button only has to call saveReview. The model's reviewSaved
 * decides which face is built, along with its header, buttons and height. Whether the extra
 * questions are open is state of the component and not part of the draft.
 */
#include "velmora/sheets/ReviewSheet.hpp"

#include "kit/foundation/Text.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/sheets/ReviewChoice.hpp"
#include "velmora/sheets/ReviewScale.hpp"
#include "velmora/sheets/WholeMinutes.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirSheetHeader.hpp"
#include "velmora/ui/DazirTextField.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
namespace {

using Draft = tessavin::EveningReviewDraft;

// A two-way reference to one field of the model's review draft; the model is held weakly so a binding
// kept by the view tree never keeps a closed model alive.
template <class T> kit::Binding<T> draftField(const std::shared_ptr<AppModel>& model, T Draft::*field)
{
    std::weak_ptr<AppModel> weak = model;
    return {[weak, field] {
                auto m = weak.lock();
                // Without a model the field reads as its empty value: an empty string for text, an
                // unset optional for a rating or a yes/no answer.
                return m ? m->reviewDraft.get().*field : T{};
            },
            [weak, field](T value) {
                if (auto m = weak.lock()) {
                    // The draft is copied, changed in one field and stored whole, so the other
                    // fields keep what the model holds at that moment.
                    Draft draft = m->reviewDraft.get();
                    draft.*field = std::move(value);
                    m->reviewDraft = std::move(draft);
                }
            }};
}

// Looks the text up itself, so callers pass the key and not a translated string.
kit::View caption(const std::string& key)
{
    using namespace kit;
    return Text(L10n::text(key))
        .font(Font::system(11, FontWeight::medium))
        .tracking(1.3)
        .foregroundColor(DazirTheme::muted());
}

kit::View facts(const tessavin::DayFacts& dayFacts)
{
    using namespace kit;
    return VStack(HAlign::leading, 8,
                  {caption("今天的事实"), Text(ReviewSheet::factsLine(dayFacts))
                                              .font(Font::system(15))
                                              .monospacedDigit()
                                              .foregroundColor(DazirTheme::paper())});
}

// Both strings are keys that are looked up here, unlike the titles of ReviewScale and
// ReviewChoice, which must arrive already translated.
kit::View textField(const std::string& title, const std::string& placeholder, kit::Binding<std::string> text)
{
    return DazirTextField{L10n::text(title), L10n::text(placeholder), std::move(text), true};
}

kit::View moreAnswers(const std::shared_ptr<AppModel>& model)
{
    using namespace kit;
    // The pointer to member ties each question to its draft field, and its type keeps a rating
    // from being joined to a yes/no field. Capturing the model by reference is enough because the
    // lambda is used only during this call; the binding it creates holds its own weak pointer.
    const auto scale = [&model](const char* title, const char* low, const char* high,
                                std::optional<std::int64_t> Draft::*field) {
        return View(
            ReviewScale{L10n::text(title), L10n::text(low), L10n::text(high), draftField(model, field)});
    };
    const auto choice = [&model](const char* title, std::optional<bool> Draft::*field) {
        return View(ReviewChoice{L10n::text(title), draftField(model, field)});
    };
    return VStack(HAlign::leading, 20,
                  {scale("整体感受", "不太容易", "过得不错", &Draft::rating),
                   scale("此刻的能量", "需要恢复", "还有余裕", &Draft::energy),
                   scale("今天的掌控感", "被事情推着走", "按重要的事来", &Draft::senseOfControl),
                   scale("休息之后的感受", "还没缓过来", "有真正恢复", &Draft::restQuality),
                   choice("做过重要的事", &Draft::importantThingDone), choice("有运动或走动", &Draft::moved),
                   choice("有真正休息", &Draft::rested), choice("曾感到失去掌控", &Draft::lostControl),
                   textField("今天做过的一件重要的事", "很小的一件，也值得留下",
                             draftField(model, &Draft::importantThing))})
        .padding(EdgeInsets{14, 0, 0, 0});
}

kit::View form(const std::shared_ptr<AppModel>& model, kit::Binding<bool> showMore)
{
    using namespace kit;
    // The facts are taken for the snapshot's own day key, with the engine's calendar, so they
    // belong to the day the snapshot describes. The extra questions are built only while the group
    // is open; their answers live in the draft, so closing the group does not lose them.
    return VStack(HAlign::leading, 22,
                  {facts(model->snapshot.get().dayFacts(model->snapshot.get().dayKey,
                                                        model->engine().calendar())),
                   textField("今天，想留下一句什么？（可选）", "一件小事、一段安静，或者此刻的感受……",
                             draftField(model, &Draft::note)),
                   textField("明天第一步", "让明天的自己，容易开始一点",
                             draftField(model, &Draft::tomorrowFirstStep)),
                   DisclosureGroup(Text(L10n::text("多写一点（可选）"))
                                       .font(Font::system(13))
                                       .foregroundColor(DazirTheme::muted()),
                                   showMore, showMore.get() ? moreAnswers(model) : EmptyView())
                       .foregroundColor(DazirTheme::sea())})
        .padding(EdgeInsets{0, 0, 6, 0});
}

kit::View savedView(const std::string& tomorrowStep)
{
    using namespace kit;
    std::vector<View> rows{Label(L10n::text("今日回顾已保存"), "checkmark.circle.fill")
                               .font(Font::system(16))
                               .foregroundColor(DazirTheme::sea())};
    // The step is trimmed only for this test and is shown as it was typed. Without one, the
    // confirmation line stands alone.
    if (ReviewSheet::hasTomorrowStep(tomorrowStep)) {
        rows.push_back(caption("明天，从这里开始").padding(EdgeInsets{10, 0, 0, 0}));
        rows.push_back(
            Text(tomorrowStep).font(Font::system(17)).lineSpacing(6).foregroundColor(DazirTheme::paper()));
    }
    return VStack(HAlign::leading, 13, rows).padding(EdgeInsets{20, 0, 20, 0});
}

// hasStep matters only after saving; before that the subtitle is the same with or without a step.
std::string subtitle(bool saved, bool hasStep)
{
    if (!saved)
        return L10n::text("二十秒就好。都可以不填。");
    return L10n::text(hasStep ? "明天打开时，第一行就是这一步。" : "不必给今天一个完美的结尾。");
}

} // namespace

double ReviewSheet::sheetHeight(bool saved, bool showMore)
{
    // Saved is tested first, so the sheet takes the small height of 380 even if the extra
    // questions were left open. Unsaved, it is 720 with them open and 560 with them closed.
    return saved ? 380 : showMore ? 720 : 560;
}

std::string ReviewSheet::factsLine(const tessavin::DayFacts& facts)
{
    // The arguments fill the placeholders by position: rounds, then the focused seconds turned
    // into whole minutes, then full rests.
    return L10n::format("{0} 轮 · {1} 分钟 · 完整休息 {2} 次", facts.rounds,
                        wholeMinutes(facts.focusedSeconds), facts.fullRests);
}

bool ReviewSheet::hasTomorrowStep(const std::string& step)
{
    // A step of nothing but white space counts as none, so it gets neither the heading on the
    // saved face nor the subtitle that promises it for tomorrow.
    return !kit::trimmed(step).empty();
}

kit::View ReviewSheet::body() const
{
    using namespace kit;
    // Copied so that the lambda does not depend on `this`, which may be gone when the component
    // runs.
    auto model = this->model;
    auto dismiss = this->dismiss;
    return Component("ReviewSheet", [model, dismiss](ViewContext& ctx) {
        const Binding<bool> showMore = ctx.state<bool>("showMore", false).binding();
        const bool saved = model->reviewSaved.get();
        const std::string step = model->reviewDraft.get().tomorrowFirstStep;
        // Calling an empty std::function throws, so a sheet without a dismiss action gets a close
        // that does nothing. The header and the first button share it.
        const auto close = [dismiss] {
            if (dismiss)
                dismiss();
        };
        std::weak_ptr<AppModel> weak = model;
        // The first button closes the sheet on both faces and only its title differs. Before
        // saving it neither calls saveReview nor clears the draft.
        std::vector<View> buttons{
            Button(L10n::text(saved ? "回到海边" : "今天不写了"), close).buttonStyle(DazirButtonStyle{false}),
            Spacer()};
        // The save button belongs to the unsaved face alone, so a review already saved cannot be
        // saved again from here.
        if (!saved) {
            buttons.push_back(Button(L10n::text("留下这一刻"), [weak] {
                                  if (auto m = weak.lock())
                                      m->saveReview();
                              }).buttonStyle(DazirButtonStyle{true}));
        }
        // Only the form is placed in a scroll view, because the sheet's height is fixed and the
        // open form can be taller than the room it gets.
        return VStack(HAlign::leading, 22,
                      {DazirSheetHeader{L10n::text(saved ? "今天，已经在这里了。" : "这一天下来，你还好吗？"),
                                        subtitle(saved, hasTomorrowStep(step)), close},
                       saved ? savedView(step)
                             : ScrollView(form(model, showMore))
                                   .scrollIndicators(ScrollIndicatorVisibility::hidden),
                       HStack(VAlign::center, std::nullopt, buttons)})
            .padding(32)
            .frame(sheetWidth, sheetHeight(saved, showMore.get()), Alignment::topLeading())
            .background(Shape::rectangle().fill(DazirTheme::ink()))
            .preferredColorScheme(ColorScheme::dark);
    });
}

} // namespace velmora
