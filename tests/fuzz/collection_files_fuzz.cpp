// libFuzzer target for the collection's two file readers (the keepsake index and the ledger) and the
// sea-word corpus decoder; the sanitizer test pass builds it and runs it for a bounded time.
// No input may crash a reader; a ledger that reads must write and read back unchanged, and every keepsake
// the index yields has a valid day and a unique id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "kit/foundation/Json.hpp"
#include "tessavin/collection/CollectionKeepsakeIndex.hpp"
#include "tessavin/collection/CollectionLedger.hpp"
#include "tessavin/seawords/SeaWordCorpus.hpp"
#include "tessavin/world/WorldEcho.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::set<std::string> ids;
    for (const auto& keepsake : tessavin::CollectionKeepsakeIndex::decode(bytes).value_or({})) {
        if (!tessavin::WorldEcho::civilDay(keepsake.dayKey) || !ids.insert(keepsake.entryID()).second)
            std::abort();
    }

    try {
        const auto ledger = kit::fromJson<tessavin::CollectionLedger>(kit::parseJson(bytes));
        const auto again = kit::fromJson<tessavin::CollectionLedger>(
            kit::parseJson(kit::encodeJson(kit::toJson(ledger), kit::JsonStyle::pretty)));
        if (!(again == ledger))
            std::abort();
    } catch (const kit::JsonDecodingError&) {
    } catch (const kit::JsonEncodingError&) {
    }

    try {
        (void)tessavin::SeaWordCorpus::decode(bytes).problems();
    } catch (const kit::JsonDecodingError&) {
    }
    return 0;
}
