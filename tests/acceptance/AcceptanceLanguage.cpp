/*
 * Passes each entry of a report's "texts" and then "names" to interface_script and collects a line
 * for each that it finds out of the report's language.
 */
#include "acceptance/AcceptanceLanguage.hpp"

#include "helpers/InterfaceScript.hpp"

namespace acceptance_test {

std::vector<std::string> textsOutOfLanguage(const kit::Json& report, const std::vector<std::string>& ownWords)
{
    std::vector<std::string> out;
    if (!report.contains("language")) {
        return out;
    }
    const std::string language = report.at("language").get<std::string>();
    // A language without both lists is itself a finding, and returning here keeps the at(list)
    // below from meeting a missing key.
    if (!report.contains("texts") || !report.contains("names")) {
        out.push_back("the report names the language " + language + " but does not list its texts");
        return out;
    }
    for (const char* list : {"texts", "names"}) {
        for (const kit::Json& text : report.at(list)) {
            const std::string words = text.get<std::string>();
            if (const auto problem = interface_script::outOfLanguage(words, language, ownWords)) {
                out.push_back("\"" + words + "\": " + *problem);
            }
        }
    }
    return out;
}

} // namespace acceptance_test
