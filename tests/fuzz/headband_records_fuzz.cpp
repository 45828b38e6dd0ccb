// libFuzzer target for the decoders of the headband's small records: eyes-closed intervals, practice
// summaries and demonstration replay clips; the sanitizer test pass builds it and runs it for a bounded time.
// The input is one JSON document tried as each record. An accepted record must encode and decode back equal;
// a refused one must throw, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "kit/foundation/Json.hpp"
#include "tessavin/headband/BiofeedbackSummary.hpp"
#include "tessavin/headband/EyeClosureInterval.hpp"
#include "tessavin/headband/ReplayAdapter.hpp"
#include "tessavin/headband/SensorReplayClip.hpp"

namespace {

template <class T> void roundTrip(const kit::Json& json)
{
    try {
        const T value = kit::fromJson<T>(json);
        if (!(kit::fromJson<T>(kit::parseJson(kit::encodeJson(kit::toJson(value)))) == value))
            std::abort();
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kit::Json json;
    try {
        json = kit::parseJson(bytes);
    } catch (const std::exception&) {
        return 0;
    }
    roundTrip<std::vector<tessavin::EyeClosureInterval>>(json);
    roundTrip<tessavin::BiofeedbackSummary>(json);
    roundTrip<tessavin::SensorReplayClip>(json);
    try {
        auto adapter = tessavin::ReplayAdapter::fromData(bytes);
        for (int i = 0; i < 3; ++i) {
            if (!adapter.next(kit::Date{0}, i).hasValidMetadata())
                std::abort(); // a validated clip only makes frames the gate accepts
        }
    } catch (const std::exception&) {
    }
    return 0;
}
