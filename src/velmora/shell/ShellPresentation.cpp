/*
 * Maps the session phase to a tier, then fills the chrome flags by that tier's rules. The tier is
 * set first because the helper for calm parts reads it back. Flags that a helper does not write
 * keep their default of false, so those parts stay hidden. Nothing is remembered between calls.
 */
#include "velmora/shell/ShellPresentation.hpp"

namespace velmora::ShellPresentation {

using tessavin::SessionPhase;

ShellTier tier(SessionPhase phase)
{
    switch (phase) {
    case SessionPhase::idle:
    case SessionPhase::ended:
        return ShellTier::ambient;
    case SessionPhase::working:
    case SessionPhase::wrapUp:
        return ShellTier::working;
    case SessionPhase::resting:
        return ShellTier::rest;
    case SessionPhase::returning:
    case SessionPhase::paused:
    case SessionPhase::resetting:
        return ShellTier::attention;
    }
    return ShellTier::ambient;
}

namespace {

// Parts that behave alike in the ambient and working tiers.
// In a compact window the tools panel and the corner panels reach down over the bottom bar's row: the row
// steps back while one is open rather than showing a line cut at the panel's edge and a sliver of its start
// under it.
bool barCovered(const ShellInputs& in)
{
    return in.compact && (in.toolsOpen || in.cornerPanelOpen);
}

void decideCalmParts(const ShellInputs& in, ShellChrome& c)
{
    const bool h = in.hideInterface, e = in.expanded, p = in.pointerActive, t = in.toolsOpen;
    const bool bar = !h && !e && !barCovered(in);
    c.topBar = !h && (e || p || t || in.showLab);
    c.sessionPanel = !h && e;
    c.showInterfaceButton = h && (p || t);
    // The lab gives way only to an expanded panel in a compact window, and not while the interface
    // is hidden, since the session panel is then absent too.
    c.lab = in.showLab && (h || !in.compact || !e);
    c.overviewShortcutEnabled = !t && !in.cornerPanelOpen;
    if (c.tier == ShellTier::ambient) {
        c.statusLine = bar;
        c.startAffordance = bar && (p || t);
    } else {
        c.workLine = bar;
        c.timerText = bar && in.showTimer;
    }
}

void decideRestParts(const ShellInputs& in, ShellChrome& c)
{
    const bool h = in.hideInterface, s = in.strictRest, revealed = in.pointerActive || in.toolsOpen;
    // A strict rest keeps the top bar and the interface button away however the pointer moves.
    c.topBar = !h && !s && revealed;
    c.restOverlay = true;
    c.showInterfaceButton = h && !s && revealed;
    c.timerText = in.showTimer;
    c.overviewShortcutEnabled = !s && !in.toolsOpen && !in.cornerPanelOpen;
    // An open corner panel takes Esc away from the rest, even a strict one.
    c.restEscapeEndsRest = s && !in.cornerPanelOpen;
}

void decideAttentionParts(const ShellInputs& in, ShellChrome& c)
{
    const bool h = in.hideInterface, e = in.expanded, p = in.pointerActive, t = in.toolsOpen;
    // Here an expanded panel overrides the hidden interface, unlike in the calm tiers.
    c.topBar = e || (!h && (!in.compact || p || t || in.showLab));
    c.sessionPanel = e || (!h && !in.compact);
    // Stands in for the session panel. Compact, neither hidden nor expanded: the panel is off and
    // this line is on, unless an open panel covers its row. In a wide, visible window it is the
    // reverse.
    c.statusLine = !e && (h || in.compact) && !barCovered(in);
    c.showInterfaceButton = h && !e && (p || t);
    c.lab = in.showLab && !(in.compact && e);
    c.overviewShortcutEnabled = !t && !in.cornerPanelOpen;
}

} // namespace

ShellChrome chrome(const ShellInputs& inputs)
{
    ShellChrome c;
    c.tier = tier(inputs.phase);
    switch (c.tier) {
    case ShellTier::ambient:
    case ShellTier::working:
        decideCalmParts(inputs, c);
        break;
    case ShellTier::rest:
        decideRestParts(inputs, c);
        break;
    case ShellTier::attention:
        decideAttentionParts(inputs, c);
        break;
    }
    if (c.tier != ShellTier::rest) {
        // With the pointer near the bottom, a compact window shows these only if the interface is
        // hidden; pinning shows them regardless. A rest skips this, so there even pinned controls
        // stay off.
        c.cameraControls =
            inputs.cameraPinned || (inputs.pointerNearBottom && (inputs.hideInterface || !inputs.compact));
    }
    return c;
}

} // namespace velmora::ShellPresentation
