#pragma once

// The sweep's hold on the interface's language: every text of every shown window (drawn, named for
// assistive tools, shown where the pointer rests, a field's prompt or value) is written in the language the
// interface speaks, the user's own words and the names kept in every language aside.
#include "helpers/InterfaceScript.hpp"
#include "kit/desktop/Application.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/tools/ToolsHarness.hpp"

#include <set>
#include <string>
#include <vector>

namespace sweep_test {

// One line a text out of the interface's language: `"<text>": <what is out of it>`.
inline std::vector<std::string> wordsOutOfLanguage(tools_test::ToolsHarness& h,
                                                   const std::vector<std::string>& ownWords)
{
    h.update();
    const std::string language = velmora::L10n::resolvedLanguage();
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (kit::Window* window : h.app->registry().visible()) {
        for (const kit::ViewInfo& view : window->host().inspect()) {
            for (std::string& line : interface_script::viewOutOfLanguage(view, language, ownWords)) {
                if (seen.insert(line).second) {
                    out.push_back(std::move(line));
                }
            }
        }
    }
    return out;
}

} // namespace sweep_test
