/*
 * Draws five band powers as labelled bars sized by each band's part of their sum. body() calls
 * fractions() once and uses each share twice: times 100 and rounded for the percentage above the
 * bar, and through barHeight() for the bar itself. Powers, shares and captions are matched by
 * index alone, so their order must change together.
 */
#include "velmora/lab/BandPowerBars.hpp"

#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velmora {

std::array<double, 5> BandPowerBars::fractions(const tessavin::EEGBandPowers& bands)
{
    const std::array<double, 5> powers{bands.delta, bands.theta, bands.alpha, bands.beta, bands.gamma};
    double total = 0;
    for (const double p : powers) {
        total += p;
    }
    const double smallest = std::numeric_limits<double>::min();
    // The negated comparison also catches a NaN total, which `total <= smallest` would let
    // through. Five zero powers give 0 / smallest = 0 each, so every column reads 0%.
    if (!(total > smallest)) {
        total = smallest;
    }
    std::array<double, 5> shares{};
    for (std::size_t i = 0; i < powers.size(); ++i) {
        const double share = powers[i] / total;
        shares[i] = std::isfinite(share) ? share : 0.0;
    }
    return shares;
}

double BandPowerBars::barHeight(double fraction)
{
    // The floor takes over below a share of 0.04, since 75 × 0.04 = 3; smaller shares differ only
    // in their percentage text.
    return std::max(75 * fraction, 3.0);
}

kit::View BandPowerBars::body() const
{
    static constexpr std::array<const char*, 5> labels{"δ 1–4", "θ 4–8", "α 8–13", "β 13–30", "γ 30–45"};
    const auto shares = fractions(bands);
    const auto mono = [](double size) {
        return kit::Font::system(size, kit::FontWeight::regular, kit::FontDesign::monospaced);
    };
    std::vector<kit::View> columns;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        columns.push_back(
            kit::VStack(kit::HAlign::center, 6,
                        {kit::Text(labWholeText(shares[i] * 100, LabRounding::nearest) + "%").font(mono(10)),
                         kit::Shape::roundedRectangle(3, kit::CornerStyle::continuous)
                             .fill(DazirTheme::sea().opacity(0.55))
                             .frame(std::nullopt, barHeight(shares[i])),
                         kit::Text(labels[i]).font(mono(9)).foregroundColor(DazirTheme::muted())})
                .frame(kit::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity()}));
    }
    return kit::HStack(kit::VAlign::bottom, 12, std::move(columns))
        .frame(std::nullopt, 115, kit::Alignment::bottom())
        .accessibilityElement(kit::AccessibilityChildren::combine)
        .accessibilityLabel(L10n::text("1至45Hz五频段相对功率；频段比例不是专注程度"));
}

} // namespace velmora
