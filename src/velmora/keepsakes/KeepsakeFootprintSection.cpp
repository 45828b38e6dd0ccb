#include "velmora/keepsakes/KeepsakeFootprintSection.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/world/WorldEcho.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/keepsakes/KeepsakeGoSeeButton.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {

using namespace kit;

std::string KeepsakeFootprintSection::sourceLabel(const tessavin::KeepsakeRecord& record)
{
    if (record.state == tessavin::KeepsakeState::pending) {
        return L10n::text("正在漂来");
    }
    // The library ships with the program and its models are ours, not Tripo's: naming Tripo here would
    // credit a service that never touched them.
    return record.source == tessavin::KeepsakeSource::tripoLive ? L10n::text("Tripo 现场生成")
                                                                : L10n::text("信物库");
}

View KeepsakeFootprintSection::body() const
{
    const std::vector<tessavin::KeepsakeRecord> shown = keepsakes->visibleRecords();
    if (shown.empty()) {
        return EmptyView();
    }
    const auto ready = std::count_if(shown.begin(), shown.end(), [](const tessavin::KeepsakeRecord& r) {
        return r.state == tessavin::KeepsakeState::ready;
    });
    std::vector<View> column{
        DazirSectionTitle{L10n::text("心海信物"), L10n::format("{0} 件", static_cast<std::int64_t>(ready))}};
    const std::size_t rows = std::min(shown.size(), listed);
    for (std::size_t i = 0; i < rows; ++i) {
        const tessavin::KeepsakeRecord& record = shown[i];
        std::vector<View> row{
            Text(tessavin::WorldEcho::shortDay(record.dayKey, today))
                .monospacedDigit()
                .foregroundColor(DazirTheme::muted()),
            // The round's sentence in the user's own words takes up to two lines beside the day and the
            // source (the row would give it one); past two lines the rest is left out by design.
            Text(record.sentence)
                .foregroundColor(DazirTheme::paper())
                .lineLimit(2)
                .fixedSize(false, true)
                .elisionAllowed(),
            Spacer(8),
            Text(sourceLabel(record))
                .foregroundColor(record.source == tessavin::KeepsakeSource::tripoLive ? DazirTheme::sea()
                                                                                      : DazirTheme::muted())};
        if (goSee) {
            const auto action = goSee;
            const kit::UUID id = record.id;
            row.push_back(KeepsakeGoSeeButton{[action, id] { action(id); }});
        }
        column.push_back(HStack(VAlign::firstTextBaseline, 8, std::move(row))
                             .font(Font::system(12))
                             .accessibilityElement(AccessibilityChildren::contain)
                             .id(record.id.uuidString()));
    }
    // "这台电脑": the models stay on this Linux machine, whatever make it is.
    column.push_back(Text(L10n::text("每做完一轮，海上就多一件信物。它们只留在这台电脑上。"))
                         .font(Font::system(11))
                         .foregroundColor(DazirTheme::muted()));
    return dazirPanel(VStack(HAlign::leading, 12, std::move(column)));
}

} // namespace velmora
