/*
 * Turns the model's richness into a stage name and draws it on a small rounded card, with a second
 * line below while an evolution preview is on.
 */
#include "velmora/dashboard/WorldCaption.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;

std::string WorldCaption::stage(double richness)
{
    // Each bound belongs to the stage above it: 0.179 gives the first caption, 0.18 the second and
    // 0.55 the third.
    if (richness < 0.18) {
        return "初来 · 漂流之海";
    }
    return richness < 0.55 ? "微光 · 潮汐之间" : "生长 · 一片有回声的海";
}

View WorldCaption::body() const
{
    std::vector<View> column{Text(L10n::resolveStatus(stage(model->richness()), 0))
                                 .font(Font::system(13, FontWeight::light))
                                 .foregroundColor(DazirTheme::paper().opacity(0.85))};
    if (model->previewEvolution.get()) {
        column.push_back(Text(L10n::text("正在预览，不计入记录"))
                             .font(Font::system(11))
                             .foregroundColor(DazirTheme::sand()));
    }
    return VStack(HAlign::trailing, 8, column)
        .padding(12, 8)
        .background(Shape::roundedRectangle(10, CornerStyle::continuous).fill(DazirTheme::scrim()));
}

} // namespace velmora
