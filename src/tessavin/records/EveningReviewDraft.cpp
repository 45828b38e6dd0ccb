/*
 * Fills an editable draft from a saved review or from the next step, and turns the draft back into
 * a review through EveningReview::make.
 */
#include "tessavin/records/EveningReviewDraft.hpp"

#include "kit/foundation/Text.hpp"

namespace tessavin {

EveningReviewDraft::EveningReviewDraft(const std::optional<EveningReview>& existing,
                                       const std::string& nextStep)
{
    // A saved review wins even when its own tomorrowFirstStep is empty; the next step does not
    // fill that gap.
    if (!existing) {
        tomorrowFirstStep = kit::trimmed(nextStep);
        return;
    }
    rating = existing->rating;
    energy = existing->energy;
    senseOfControl = existing->senseOfControl;
    restQuality = existing->restQuality;
    importantThingDone = existing->importantThingDone;
    moved = existing->moved;
    rested = existing->rested;
    lostControl = existing->lostControl;
    note = existing->note;
    importantThing = existing->importantThing;
    tomorrowFirstStep = existing->tomorrowFirstStep;
}

EveningReview EveningReviewDraft::review(std::string dayKey, kit::Date updatedAt) const
{
    // Texts from a saved review are trimmed here, not on loading. The arguments follow the order
    // of make, which does the clamping.
    return EveningReview::make(std::move(dayKey), rating, importantThingDone, moved, rested, lostControl,
                               kit::trimmed(note), updatedAt, energy, senseOfControl, restQuality,
                               kit::trimmed(tomorrowFirstStep), kit::trimmed(importantThing));
}

} // namespace tessavin
