/*
 * Asks StartSuggestions for ways to start a round, reading the published record rather than the
 * engine's, and changes nothing in the model.
 */
#include "tessavin/suggestions/StartSuggestions.hpp"
#include "velmora/app/AppModel.hpp"

namespace velmora {

std::vector<tessavin::StartSuggestion> AppModel::startSuggestions(double minutes, kit::Date now) const
{
    return tessavin::StartSuggestions::suggestions(snapshot.get(), minutes, now, calendar_,
                                                   intentFirstStep.get(),
                                                   tessavin::StartSuggestions::defaultLimit);
}

} // namespace velmora
