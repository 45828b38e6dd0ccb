#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace velmora {

/// The lab's texts with printf-style number places ("实收 %.1f Hz"): the text is looked up for the
/// interface language, then each "%.Nf" (or "%f") takes the next value with N decimals and "%%" gives a
/// percent sign. The looked-up text is never handed to printf itself, so a translated text with other
/// places cannot read what is not there: anything else after a "%" stays as written, as does a place left
/// without a value.
std::string labNumbers(std::string_view key, std::initializer_list<double> values);

/// Counted entries as the lab lists them: each key, ": " and its count, in ascending key order, joined
/// with " · ". Keys are shown verbatim (they are the pipeline's codes).
std::string labCounts(const std::map<std::string, std::int64_t>& counts);
std::string labCounts(const std::map<std::string, int>& counts);

} // namespace velmora
