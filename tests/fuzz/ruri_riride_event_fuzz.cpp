// libFuzzer target for the bridge's event-line decoder; not part of the normal build.
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     tests/fuzz/ruri_riride_event_fuzz.cpp src/tessavin/headband/RuriRirideEvent.cpp \
//     src/kit/foundation/Json.cpp src/kit/foundation/JsonReader.cpp src/kit/foundation/Iso8601.cpp \
//     src/kit/foundation/Uuid.cpp ... -o ruri_riride_event_fuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tessavin/headband/RuriRirideEvent.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto event = tessavin::RuriRirideEvent::decode(line);
    if (event) {
        // Whatever is accepted must write and read back unchanged.
        auto again = tessavin::RuriRirideEvent::decode(event->encode());
        if (!again || !(*again == *event)) std::abort();
        (void)event->isValidSample();
        (void)event->recordable();
    }
    return 0;
}
