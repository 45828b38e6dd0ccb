#include "velmora/keepsakes/KeepsakeSettingsSection.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;

View KeepsakeSettingsSection::body() const
{
    const auto controller = keepsakes;
    const auto explanation = [](const char* text) {
        return Text(L10n::text(text))
            .font(Font::system(12))
            .foregroundColor(DazirTheme::muted())
            .lineSpacing(4)
            .fixedSize(false, true);
    };
    std::vector<View> column{
        Divider().foregroundColor(DazirTheme::line()),
        Toggle(L10n::text("让 Tripo 把做完的事做成信物"),
               Binding<bool>{[controller] { return controller->enabled.get(); },
                             [controller](bool on) { controller->setEnabled(on); }})
            .font(Font::system(14, FontWeight::medium))
            .accessibilityIdentifier("keepsakesEnabled"),
        explanation("开启后，每做完一轮，只把这一轮写下的那句话，经由我们的中继发送给 Tripo，做成一件小小的 "
                    "3D 信物。"),
        // "这台电脑" for a Linux machine of any make; the built-in library is our own, so it is "信物库"
        // without Tripo's name.
        explanation("模型保存在这台电脑上。不开启、离线或生成不了时，信物从随 App 附带的信物库里挑一件。")};
    if (!controller->configured()) {
        // The fallback library is ours, so the note does not name Tripo.
        column.push_back(Text(L10n::text("这个版本没有配置中继，信物都来自信物库。"))
                             .font(Font::system(11))
                             .foregroundColor(DazirTheme::sand())
                             .fixedSize(false, true));
    }
    return VStack(HAlign::leading, 10, std::move(column))
        .font(Font::system(13))
        .foregroundColor(DazirTheme::paper())
        .tint(DazirTheme::sea());
}

} // namespace velmora
