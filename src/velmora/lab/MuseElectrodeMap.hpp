#pragma once

#include "kit/ui/Color.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/headband/PhysiologyContact.hpp"

#include <string>
#include <vector>

namespace velmora {

/// The head seen from above with the four measuring electrodes coloured by their contact and the central
/// reference drawn as a dashed ring of its own, without a state. Its elements sit by their centres in a
/// space 220 points wide (the midline at x = 110); the page that shows it frames it at 220 × 186. A value
/// that draws what it is given; the texts follow the interface language at every evaluation.
struct MuseElectrodeMap {
    /// Contact per electrode in the order TP9, AF7, AF8, TP10; a shorter list leaves the rest unknown.
    std::vector<tessavin::PhysiologyContact> contacts;

    /// The colour that marks a contact: good sea, fair sand, poor orange-red, unknown muted.
    static kit::Color colour(tessavin::PhysiologyContact contact);
    /// The word read out for a contact, in the interface language.
    static std::string contactWord(tessavin::PhysiologyContact contact);

    /// The marker of electrode `index`: a pale disc of 25 points with a full-colour core of 10, and the
    /// name below it; read as the name and its contact word.
    kit::View electrode(int index, const std::string& name) const;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
