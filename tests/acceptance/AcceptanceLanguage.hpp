#pragma once

// A scene's texts held to the interface's language: its report names the language it speaks ("en",
// "zh-Hans") and lists every text its windows show and every name they give assistive tools; a text out
// of that language is a finding. The user's
// own words the run seeded stand in either language.
#include "kit/foundation/Json.hpp"

#include <string>
#include <vector>

namespace acceptance_test {

/// One line a text of `report` out of its language; none when the report names no language (a picture
/// caught between two layouts says only what its world showed).
std::vector<std::string> textsOutOfLanguage(const kit::Json& report,
                                            const std::vector<std::string>& ownWords);

} // namespace acceptance_test
