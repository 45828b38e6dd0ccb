/*
 * Holds the fixed texts for suggestion sources and reasons, and the small rules that depend on
 * them. Each table pairs a value with the text at the same position, and lookups go through the
 * table.
 */
#include "tessavin/suggestions/StartSuggestion.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {

using Source = StartSuggestion::Source;
using Kind = StartSuggestion::Reason::Kind;

constexpr enumerations::Table<Source, 7> sources{
    {Source::carriedStep, Source::continuation, Source::unfinished, Source::starredTask, Source::openTask,
     Source::oftenFinished, Source::seed},
    {"carriedStep", "continuation", "unfinished", "starredTask", "openTask", "oftenFinished", "seed"}};

// The order differs from the declaration of Kind and is the one allLabels() exposes, so moving an
// entry changes that result.
constexpr enumerations::Table<Kind, 9> labels{
    {Kind::lastNight, Kind::leftLastTime, Kind::unfinished, Kind::starred, Kind::fromList,
     Kind::oftenFinished, Kind::fitsMinutes, Kind::body, Kind::suitsHour},
    {"昨晚留下", "上次留下", "上次没做完", "今天重要的事", "待办里的", "你常做完的", "适合 {0} 分钟",
     "身体照顾一下", "适合这个时候"}};

} // namespace

std::optional<std::int64_t> StartSuggestion::Reason::minutes() const
{
    // Tests the kind, not the number, because the other kinds store 0. A fitsMinutes reason of 25
    // gives 25, and one made through of() gives 0, not none.
    if (kind_ == Kind::fitsMinutes)
        return minutes_;
    return std::nullopt;
}

std::string_view StartSuggestion::Reason::label() const
{
    return labels.text(kind_);
}

const std::array<std::string_view, 9>& StartSuggestion::Reason::allLabels()
{
    return labels.texts;
}

bool isHistory(StartSuggestion::Source source)
{
    // Defined by exclusion, so a newly added source counts as history unless it is excluded here.
    return source != StartSuggestion::Source::seed;
}

std::string_view toString(StartSuggestion::Source source)
{
    return sources.text(source);
}

std::optional<StartSuggestion::Source> parseStartSuggestionSource(std::string_view text)
{
    return sources.parse(text);
}

} // namespace tessavin
