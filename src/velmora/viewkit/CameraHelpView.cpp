/*
 * Builds the camera help card from a fixed table of rows. One pass over the table turns each row
 * into both a grid row and a label-over-description block, and the fitting container shows
 * whichever arrangement the width allows. The Chinese strings here are lookup keys for L10n, so
 * changing one also changes what is looked up.
 */
#include "velmora/viewkit/CameraHelpView.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/viewkit/ShortcutHint.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <array>
#include <utility>

namespace velmora {

namespace {

struct HelpRow {
    const char* label;
    const char* description;
    // When true, the description goes through ShortcutHint::linuxKeys instead of L10n::text; the
    // label is looked up either way.
    bool verbatim = false; // key names, the same in every language
};

// The count is fixed by hand: an eighth row needs the 7 raised, and a removed row needs it
// lowered, or the last entry would hold null pointers.
constexpr std::array<HelpRow, 7> helpRows{{
    {"拖动世界", "双指轻滑，不按压 · 远近都绕球心旋转"},
    {"近景环顾", "三指拖移或鼠标左键拖动 · 转头、抬头低头"},
    {"靠近／退远", "双指张开／合拢 · 鼠标滚轮 · ＋ / −"},
    {"选择观察位置", "单击岛屿、物体或水面，再捏合靠近"},
    {"回到全景", "Esc · 双击世界 · 全景按钮"},
    {"复位视角", "⌘0 · R · Home", true},
    {"转头与移动", "右键或 Shift＋拖动 · 海面上方向键／WASD"},
}};

kit::View note(const char* key, double size)
{
    return kit::Text(L10n::text(key)).font(kit::Font::system(size)).foregroundColor(DazirTheme::muted());
}

} // namespace

kit::View CameraHelpView::body() const
{
    std::vector<std::vector<kit::View>> rows;
    std::vector<kit::View> stacked;
    for (const HelpRow& row : helpRows) {
        // The key list is shown with this desktop's keys: Ctrl for Command.
        const std::string description =
            row.verbatim ? ShortcutHint::linuxKeys(row.description) : L10n::text(row.description);
        kit::View label = kit::Text(L10n::text(row.label)).foregroundColor(DazirTheme::sea());
        // The label is copied, not moved, because the stacked form below uses it too.
        rows.push_back({label, kit::Text(description)});
        stacked.push_back(
            kit::VStack(kit::HAlign::leading, 3, {label, kit::Text(description).fixedSize(false, true)}));
    }
    // Two columns where the card is wide enough for them; where the descriptions are longer (English),
    // each goes under its label and wraps within the card.
    kit::View list = kit::ViewThatFits(kit::Axis::horizontal,
                                       {kit::Grid(std::move(rows), 22, 12, kit::Alignment::leading()),
                                        kit::VStack(kit::HAlign::leading, 12, std::move(stacked))})
                         .font(kit::Font::system(12));
    // Padding comes before the frame, so the width includes it: the default 440 leaves 440 − 2 ×
    // 24 = 392 for the content. The height is left open and follows the text.
    return kit::VStack(
               kit::HAlign::leading, 16,
               {kit::Text(L10n::text("世界操作")).font(kit::Font::system(20, kit::FontWeight::light)),
                note("双指转动星球，三指近景环顾，捏合控制远近。", 12), list,
                note("三指拖移在远景绕球观察，靠近海面后原地环顾。双指滑动经过岛屿与建筑时，镜头轻轻抬升，安"
                     "全后回落。",
                     11),
                note("镜头控件平时隐藏：把指针移到窗口底部，或在 … 中固定显示。", 11)})
        .lineSpacing(4)
        .padding(24)
        .frame(width, std::nullopt)
        .foregroundColor(DazirTheme::paper())
        .background(kit::Shape::rectangle(), DazirTheme::ink())
        .preferredColorScheme(kit::ColorScheme::dark)
        .accessibilityIdentifier("cameraHelp");
}

} // namespace velmora
