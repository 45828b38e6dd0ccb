/*
 * Maps pause causes to stored names and Chinese messages through two tables, with the JSON coding
 * going straight to the name table.
 */
#include "tessavin/records/PauseCause.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<PauseCause, 5> pauseCauseNames{
    allPauseCauses, {"manual", "sleep", "screenLock", "restart", "clockChanged"}};
// Paired with allPauseCauses by position: a new cause needs its text at the same index in both
// tables, and their size of 5 raised.
constexpr enumerations::Table<PauseCause, 5> texts{
    allPauseCauses,
    {"手动暂停", "电脑休眠，等待继续", "锁屏离开", "已恢复上次记录，等待继续", "计时环境已改变"}};
} // namespace

std::string_view toString(PauseCause cause)
{
    return pauseCauseNames.text(cause);
}
std::optional<PauseCause> parsePauseCause(std::string_view text)
{
    return pauseCauseNames.parse(text);
}
std::string_view pauseText(PauseCause cause)
{
    return texts.text(cause);
}

} // namespace tessavin

kit::Json kit::JsonCoding<tessavin::PauseCause>::encode(tessavin::PauseCause value)
{
    // Renaming a table entry leaves causes stored under the old name unmatched.
    return tessavin::pauseCauseNames.encode(value);
}
tessavin::PauseCause kit::JsonCoding<tessavin::PauseCause>::decode(const Json& value, const std::string& path)
{
    return tessavin::pauseCauseNames.decode(value, path);
}
