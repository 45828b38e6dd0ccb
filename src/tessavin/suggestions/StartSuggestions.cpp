/*
 * Decides when two texts mean the same thing and supplies the daily shuffle for the ranking.
 * Recognition, grouping and the body check all go through seedID, which compares normalised forms,
 * so a change to normalised shifts all three together. The entry point at the end builds the
 * context and hands it straight to rank.
 */
#include "tessavin/suggestions/StartSuggestions.hpp"

#include "kit/foundation/UnicodeText.hpp"

#include <cstdint>

namespace tessavin::StartSuggestions {
namespace {

/// The catalogue's texts in normalised form, made once beside the catalogue.
struct NormalisedSeed {
    std::string text;
    std::string english;
};

// Entry i belongs to seed i of the catalogue; seedID relies on this. The static is initialised
// once, even when several threads call at the same time.
const std::vector<NormalisedSeed>& normalisedCatalogue()
{
    static const std::vector<NormalisedSeed> seeds = [] {
        std::vector<NormalisedSeed> made;
        for (const StartSeed& seed : catalogue())
            made.push_back({normalised(seed.text), normalised(seed.english)});
        return made;
    }();
    return seeds;
}

// Inserted text is not searched again. from must not be empty, or the search would never advance.
void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string::npos; found = text.find(from, start)) {
        result.append(text, start, found - start);
        result.append(to);
        start = found + from.size();
    }
    result.append(text, start, std::string::npos);
    text = std::move(result);
}

} // namespace

std::string normalised(std::string_view text)
{
    std::string result = kit::lowercased(kit::trimmedOfWhiteSpaceAndPunctuation(text));
    // The full-width comma (U+FF0C) counts as an ASCII one. Spelled as bytes: it is matched, never shown.
    static constexpr char fullWidthComma[] = {'\xEF', '\xBC', '\x8C'};
    replaceAll(result, std::string_view(fullWidthComma, sizeof fullWidthComma), ",");
    // One left-to-right pass: three spaces become two, not one.
    replaceAll(result, "  ", " ");
    return result;
}

std::optional<std::string> seedID(std::string_view text)
{
    const std::string wanted = normalised(text);
    const std::vector<StartSeed>& seeds = catalogue();
    const std::vector<NormalisedSeed>& forms = normalisedCatalogue();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        if (forms[i].text == wanted || forms[i].english == wanted)
            return seeds[i].id;
    }
    return std::nullopt;
}

std::string groupKey(std::string_view text)
{
    if (std::optional<std::string> id = seedID(text))
        return "seed:" + *id;
    return "text:" + normalised(text);
}

bool isBody(std::string_view text)
{
    if (const std::optional<std::string> id = seedID(text)) {
        // The id has just come from the catalogue, so the lookup finds its seed. A seed of another
        // category still goes on to the word check.
        if (seed(*id)->isBody())
            return true;
    }
    const std::string lower = kit::lowercased(text);
    for (std::string_view word : bodyWords()) {
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

double rotation(std::string_view day, std::string_view id)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](std::string_view bytes) {
        for (const char byte : bytes) {
            // Without the cast, bytes above 0x7F would be sign-extended where char is signed, and
            // the order would differ between platforms.
            h ^= static_cast<unsigned char>(byte);
            h *= 0x100000001b3ull;
        }
    };
    mix(day);
    // The separator keeps day and id apart: "ab" with "c" hashes differently from "a" with "bc".
    mix("|");
    mix(id);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    // The shifts leave 20 and 53 bits, so the result is below 2^53, converts to double exactly and
    // stays under 1 after scaling.
    const std::uint64_t bits = (h >> 44) ^ (h >> 11); // 53 significant bits
    return static_cast<double>(bits) * 0x1.0p-53;
}

std::vector<StartSuggestion> suggestions(const SessionSnapshot& snapshot, double minutes, kit::Date now,
                                         const kit::Calendar& calendar,
                                         const std::optional<std::string>& carriedStep, int limit)
{
    return rank(context(snapshot, minutes, now, calendar, carriedStep), limit);
}

} // namespace tessavin::StartSuggestions
