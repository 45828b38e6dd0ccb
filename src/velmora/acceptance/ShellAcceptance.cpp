/*
 * Decides from the environment whether scenes may run, and keeps the process-wide state a scene
 * leaves for the window and the tools panel. The gate checks its conditions in a fixed order and
 * returns the first that fails; the folder comparison comes last, after the record has been
 * resolved. The remaining functions read text: lists are split at commas, "-hover" is stripped
 * before names are matched, and waits become numbers with an upper limit. The hover flag is
 * atomic, while the page, size and count are plain values for the main thread.
 */
#include "velmora/acceptance/ShellAcceptance.hpp"

#include "kit/foundation/Log.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "velmora/AppIdentity.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

namespace velmora::ShellAcceptance {

namespace {

// Symbolic links resolved as far as the path exists, so a link into the released folder counts as inside.
std::filesystem::path settled(const std::filesystem::path& path)
{
    std::error_code error;
    // The error-code form does not throw on a file system error; the path as given is then used,
    // tidied by its text alone.
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    return (error ? path : resolved).lexically_normal();
}

bool lies(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const auto inner = settled(path);
    const auto outer = settled(folder);
    auto a = inner.begin();
    // Compared component by component, not as text, so "/data/app-dev" is not inside "/data/app".
    // A path equal to the folder counts as inside.
    for (auto b = outer.begin(); b != outer.end(); ++b, ++a) {
        // A folder such as "/data/" ends in an empty component that the inner path need not have.
        if (b->empty() && std::next(b) == outer.end()) {
            break; // a trailing separator
        }
        // The inner path running out first means it is a parent of the folder, not inside it. The
        // end test also guards the dereference after it.
        if (a == inner.end() || *a != *b) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<GateRefusal> gateRefusal(const kit::Environment& environment, bool formalInstance,
                                       const std::filesystem::path& dataHome)
{
    if (!environment.nonEmpty("VELMORA_ACCEPTANCE_SCENES")) {
        return GateRefusal::noScenes;
    }
    if (!environment.value("VELMORA_ACCEPTANCE_DIR")) {
        return GateRefusal::noOutputFolder;
    }
    if (!environment.value("VELMORA_DATA_PATH")) {
        return GateRefusal::noDataPath;
    }
    // The closing dot matters: a suite whose name goes on with ".checker" does not match.
    const std::string checkPrefix = std::string(AppIdentity::reverseDomainPrefix) + ".check.";
    const auto suite = environment.value("VELMORA_DEFAULTS_SUITE");
    if (!suite || !suite->starts_with(checkPrefix)) {
        return GateRefusal::notACheckSuite;
    }
    if (formalInstance) {
        return GateRefusal::releasedInstance;
    }
    const std::string development = tessavin::VelmoraInstance::developmentIdentifier();
    // The comparison uses the folder the instance itself would resolve to, not the raw variable.
    // The development identifier fits because a released instance has already returned above.
    const auto record = tessavin::VelmoraInstance::resolve(development, environment, dataHome).dataURL;
    const auto released =
        dataHome / tessavin::VelmoraInstance::directoryName(std::string(AppIdentity::formalBundleIdentifier));
    if (lies(record, released)) {
        return GateRefusal::releasedRecord;
    }
    return std::nullopt;
}

bool isActive(const kit::Environment& environment, bool formalInstance, const std::filesystem::path& dataHome)
{
    return !gateRefusal(environment, formalInstance, dataHome).has_value();
}

bool isActive(const kit::Environment& environment, bool formalInstance)
{
    const auto refusal = gateRefusal(environment, formalInstance, environment.dataHome());
    // The other refusals return silently. An empty optional compares unequal, so an open gate
    // skips this too. The gate is read afresh on each call, and the flag keeps the message from
    // repeating.
    if (refusal == GateRefusal::releasedRecord) {
        static std::once_flag said;
        std::call_once(said, [&environment] {
            kit::Log(std::string(AppIdentity::bundleIdentifier()), "acceptance")
                .fault("acceptance mode refused: VELMORA_DATA_PATH " +
                       environment.value("VELMORA_DATA_PATH").value_or("") +
                       " lies in the released instance's data folder");
        });
    }
    return !refusal.has_value();
}

namespace {
std::atomic<bool> hoverChromeRevealed{false};
std::string& pageStore()
{
    // Created on first use, so it does not depend on the order in which globals are initialised.
    static std::string page = "list";
    return page;
}
kit::Size requestedSize{0, 0};
int openRequests = 0;
} // namespace

bool revealsHoverChrome()
{
    return hoverChromeRevealed.load();
}

void setRevealsHoverChrome(bool reveals)
{
    hoverChromeRevealed.store(reveals);
}

const std::string& toolsPage()
{
    // Hands out a reference to the store: a caller that needs the page to outlast the next
    // setToolsPage must copy it.
    return pageStore();
}

void setToolsPage(std::string page)
{
    pageStore() = std::move(page);
}

kit::Size toolsRequestedSize()
{
    return requestedSize;
}

void setToolsRequestedSize(kit::Size size)
{
    requestedSize = size;
}

int toolsOpenRequests()
{
    return openRequests;
}

void setToolsOpenRequests(int count)
{
    openRequests = count;
}

std::string withoutHover(std::string_view scene)
{
    std::string name(scene);
    const std::string hover = "-hover";
    // After an erase the following text has moved up to `at`, so the search resumes there and not
    // beyond it.
    for (auto at = name.find(hover); at != std::string::npos; at = name.find(hover, at)) {
        name.erase(at, hover.size());
    }
    return name;
}

bool isToolScene(std::string_view scene)
{
    static const std::vector<std::string> tools{"tools",
                                                "tools-weather",
                                                "tools-life",
                                                "tools-info",
                                                "tools-resize",
                                                "tools-resize-before",
                                                "compact-tools",
                                                "compact-tools-weather",
                                                "compact-tools-life",
                                                "compact-tools-info",
                                                "wide-short-tools"};
    const std::string name = withoutHover(scene);
    return std::find(tools.begin(), tools.end(), name) != tools.end();
}

std::vector<std::string> sceneList(std::string_view value)
{
    std::vector<std::string> scenes;
    std::size_t start = 0;
    // Start may equal the size after a trailing comma: "idle," leaves an empty last piece, which
    // is dropped. "idle,,lab" gives two scenes, while "idle, lab" keeps the space in " lab".
    while (start <= value.size()) {
        const auto comma = value.find(',', start);
        const auto piece = value.substr(start, comma == std::string_view::npos ? value.npos : comma - start);
        if (!piece.empty()) {
            scenes.emplace_back(piece);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return scenes;
}

std::string outputPrefix(const kit::Environment& environment)
{
    const auto prefix = environment.value("VELMORA_ACCEPTANCE_PREFIX");
    return prefix ? *prefix + "-" : std::string();
}

std::optional<double> waitSeconds(std::string_view text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Anything left over rejects the text, as in "2.5s". Empty text needs its own test because
    // there the stop already equals the end.
    if (text.empty() || stop != end) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // A number past the double's range (or too small to hold): what it means is plain from its text.
        const double read = std::strtod(std::string(text).c_str(), nullptr);
        // from_chars leaves the value untouched when out of range, so strtod tells the two cases
        // apart: "1e999" reads as infinity and becomes the longest wait, "1e-999" becomes 0.
        value = std::isinf(read) ? std::copysign(longestWait, read) : 0.0;
    } else if (error != std::errc() || !std::isfinite(value)) {
        // from_chars accepts "inf" and "nan" as numbers, hence the finite test.
        return std::nullopt;
    }
    return std::min(value, longestWait);
}

} // namespace velmora::ShellAcceptance
