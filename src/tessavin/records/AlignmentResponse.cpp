/*
 * Maps each check-in answer to a stored name and a display label through two constant tables.
 * Parsing and JSON coding use the names only, so labels can change without touching stored data.
 */
#include "tessavin/records/AlignmentResponse.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// Texts pair with allAlignmentResponses by position, so both must be reordered together. Changing
// a name here would leave answers already stored under the old one unmatched.
constexpr enumerations::Table<AlignmentResponse, 3> alignmentResponseNames{
    allAlignmentResponses, {"aligned", "drifting", "notAligned"}};
constexpr enumerations::Table<AlignmentResponse, 3> alignmentResponseLabels{
    allAlignmentResponses, {"还在做重要的事", "有点偏了", "需要换个方向"}};
} // namespace

std::string_view toString(AlignmentResponse response)
{
    return alignmentResponseNames.text(response);
}
std::optional<AlignmentResponse> parseAlignmentResponse(std::string_view text)
{
    return alignmentResponseNames.parse(text);
}
std::string_view label(AlignmentResponse response)
{
    return alignmentResponseLabels.text(response);
}

} // namespace tessavin

kit::Json kit::JsonCoding<tessavin::AlignmentResponse>::encode(tessavin::AlignmentResponse value)
{
    return tessavin::alignmentResponseNames.encode(value);
}
tessavin::AlignmentResponse kit::JsonCoding<tessavin::AlignmentResponse>::decode(const Json& value,
                                                                                 const std::string& path)
{
    return tessavin::alignmentResponseNames.decode(value, path);
}
