/*
 * Decides when the direction question is shown, draws it with three possible answers, and passes
 * the chosen one to the engine. The three buttons go through answer(), so they share one route:
 * engine, model change, then the wrap-up flag where it applies.
 */
#include "velmora/dashboard/AlignmentPanel.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/PanelButtons.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;
using tessavin::AlignmentResponse;
using tessavin::SessionPhase;

// Both conditions are needed: a prompt still held in the snapshot during another phase does not
// bring the card up.
bool AlignmentPanel::isShown(const tessavin::SessionSnapshot& snapshot)
{
    return snapshot.alignmentPrompt.has_value() &&
           (snapshot.phase == SessionPhase::working || snapshot.phase == SessionPhase::wrapUp);
}

void AlignmentPanel::answer(AlignmentResponse response) const
{
    context.runEngine([response](tessavin::SessionEngine& engine, kit::Date now, double uptime) {
        engine.respondToAlignment(response, now, uptime);
    });
    // Set after runEngine returns, so the engine has taken the answer before the sheet is asked
    // for. The other two answers leave the flag alone.
    if (response == AlignmentResponse::notAligned) {
        context.model->showWrapUp = true;
    }
}

View AlignmentPanel::body() const
{
    // The button actions outlive this call, so they capture a copy of the panel, not this; the
    // copied context shares ownership of the model.
    const AlignmentPanel self = *this;
    View adjust =
        MenuButton(Text(L10n::text("调整一下")),
                   {{L10n::text("有点偏了，重新对齐"), [self] { self.answer(AlignmentResponse::drifting); }},
                    {L10n::text("需要换个方向"), [self] { self.answer(AlignmentResponse::notAligned); }}})
            .buttonStyle(PlainButtonStyle())
            .font(Font::system(12))
            .foregroundColor(DazirTheme::muted());
    return dazirPanel(VStack(
        HAlign::leading, 14,
        {Label(L10n::text("轻轻确认一下方向"), "location.north")
             .font(Font::system(14, FontWeight::medium))
             .foregroundColor(DazirTheme::paper()),
         Text(L10n::text("已经投入一阵子了。眼前这件事，还服务于最初的目标吗？"))
             .font(Font::system(12))
             .lineSpacing(5)
             .foregroundColor(DazirTheme::muted())
             .fixedSize(false, true),
         HStack(
             VAlign::center, 8,
             {PanelButtons::styled("仍在方向上", true, [self] { self.answer(AlignmentResponse::aligned); }),
              adjust})}));
}

} // namespace velmora
