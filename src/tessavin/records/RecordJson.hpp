#pragma once

#include "kit/foundation/Json.hpp"

#include <string_view>

namespace tessavin {

/// Reading the bytes of a record file (the record, its backups and snapshots, a day file). A record
/// refuses only numbers that are not whole where an integer is expected: "3.0", "4.0" and "3e0" are
/// the integer 3 or 4 as any JSON writer may spell them, so they are read as such. A number with a
/// fraction, or a whole one beyond 64 bits, stays a number and is refused where an integer belongs.
namespace recordJson {

/// Parses the bytes (throws kit's parse error on malformed JSON) and turns every whole number that
/// was spelled with a fraction part or an exponent into an integer of the same value.
kit::Json parse(std::string_view bytes);

/// The same change on an already parsed value, in place.
void makeWholeNumbersIntegers(kit::Json& value);

} // namespace recordJson

} // namespace tessavin
