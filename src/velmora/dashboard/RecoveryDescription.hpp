#pragma once

#include <string>
#include <string_view>

namespace velmora {

/// The one-sentence guidance (its Chinese text, also its translation key) for a rest activity id;
/// an unknown id, "quiet" and the empty id all get the quiet sentence.
std::string recoveryDescription(std::string_view activityID);

} // namespace velmora
