/*
 * Converts router reasons to and from their names. Both directions share one constexpr table, so a
 * name that toString() gives is the one parseWorldInputReason() looks up. The JSON coding of the
 * type is built on these two functions, which makes the names a data format as well as labels:
 * renaming one leaves text already written without a matching case.
 */
#include "tessavin/world/WorldInputReason.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// The names stand in the order of allWorldInputReasons, which repeats the enum. A new reason
// therefore goes to the same place in all three lists, and the count of 24 rises here and in the
// array; two names swapped here would still compile but report the wrong cause.
constexpr enumerations::Table<WorldInputReason, 24> worldInputReasonNames{allWorldInputReasons,
                                                                          {"naturalPolicy",
                                                                           "disabled",
                                                                           "noData",
                                                                           "disconnected",
                                                                           "invalidIdentity",
                                                                           "previewRequired",
                                                                           "qualityUnavailable",
                                                                           "missingTimestamp",
                                                                           "invalidTimestamp",
                                                                           "futureTimestamp",
                                                                           "stale",
                                                                           "outOfOrder",
                                                                           "invalidValue",
                                                                           "clockRollback",
                                                                           "invalidClock",
                                                                           "accumulatingEEG",
                                                                           "eegReady",
                                                                           "accumulatingStillness",
                                                                           "moving",
                                                                           "still",
                                                                           "pulseReady",
                                                                           "bodyReady",
                                                                           "bodyFallback",
                                                                           "originMismatch"}};
} // namespace

std::string_view toString(WorldInputReason value)
{
    return worldInputReasonNames.text(value);
}
// The result is empty for an unknown name, so a caller has to check it before use; JSON reading
// relies on the same outcome to reject such text.
std::optional<WorldInputReason> parseWorldInputReason(std::string_view text)
{
    return worldInputReasonNames.parse(text);
}

} // namespace tessavin
