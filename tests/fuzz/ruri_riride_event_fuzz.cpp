// libFuzzer target for the bridge's event-line decoder; the sanitizer test pass builds it and runs it for a
// bounded time. The input is read twice: once as one line, and once split at every line feed the way the
// bridge's output is framed, each piece decoded alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tessavin/headband/RuriRirideEvent.hpp"

namespace {

void check(std::string_view line)
{
    auto event = tessavin::RuriRirideEvent::decode(line);
    if (!event)
        return;
    // Whatever is accepted speaks protocol version 1 and must write and read back unchanged.
    if (event->schemaVersion != 1)
        std::abort();
    auto again = tessavin::RuriRirideEvent::decode(event->encode());
    if (!again || !(*again == *event))
        std::abort();
    (void)event->isValidSample();
    (void)event->recordable();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        const std::string_view line =
            bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty())
            check(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return 0;
}
