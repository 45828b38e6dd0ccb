// libFuzzer target for everything the keepsake feature reads from outside: the index file, the
// library resource, the relay's submission and status replies and the model paths it names.
// The sanitizer test pass builds it and runs it for a bounded time.
// The first byte picks the HTTP status of the reply; the rest is the body, read as everything at once.
#include "tessavin/keepsake/KeepsakeIndex.hpp"
#include "tessavin/keepsake/KeepsakeLibrary.hpp"
#include "tessavin/keepsake/KeepsakeModel.hpp"
#include "tessavin/keepsake/KeepsakeRelayReplies.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace tessavin;

void checkIndex(std::string_view bytes)
{
    try {
        const KeepsakeIndex index = KeepsakeIndex::decode(bytes);
        // Whatever is read must write and read back unchanged.
        if (!(KeepsakeIndex::decode(index.encoded()) == index)) {
            std::abort();
        }
    } catch (const kit::JsonDecodingError&) {
    } catch (const kit::JsonEncodingError&) {
    }
}

void checkLibrary(std::string_view bytes)
{
    const auto library = KeepsakeLibrary::decode(bytes);
    if (library && !library->select(bytes.substr(0, 64))) {
        std::abort(); // a decoded library has items, so a choice always exists
    }
}

void checkReplies(int status, std::string_view body)
{
    const auto object = KeepsakeRelayReplies::object(body);
    const KeepsakeSubmit submitted = KeepsakeRelayReplies::submission(status, object);
    if (submitted.kind == KeepsakeSubmit::Kind::accepted &&
        !KeepsakeRelayReplies::isAcceptableTaskID(submitted.value)) {
        std::abort();
    }
    if (submitted.kind == KeepsakeSubmit::Kind::fallback && submitted.value.size() > 64) {
        std::abort(); // reason codes are bounded, whatever the relay says
    }
    const KeepsakeStatus polled = KeepsakeRelayReplies::status(status, object);
    if (polled.kind == KeepsakeStatus::Kind::success && polled.value.empty()) {
        std::abort();
    }
    if (KeepsakeRelayReplies::isAcceptableModelPath(body) &&
        (body.find("..") != std::string_view::npos || body.find("://") != std::string_view::npos)) {
        std::abort();
    }
    (void)KeepsakeModel::isValidGLB(body);
    (void)KeepsakeModel::hasSoundChunks(body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static constexpr int statuses[] = {200, 201, 202, 400, 404, 410, 418, 429, 500, 503};
    const int status = statuses[data[0] % (sizeof(statuses) / sizeof(statuses[0]))];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    checkIndex(body);
    checkLibrary(body);
    checkReplies(status, body);
    return 0;
}
