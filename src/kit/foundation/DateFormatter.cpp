/*
 * Turns dates into localized text through ICU. The constructor resolves the language tag, builds
 * the ICU format for the style and binds it to the zone, so a bad setup fails there and not at the
 * first use. `string` clamps the date, formats it under the instance's mutex and converts the
 * result to UTF-8; `shared` hands out instances from a process-wide table with a mutex of its own.
 */
#include "kit/foundation/DateFormatter.hpp"

#include "kit/foundation/IcuMoments.hpp"
#include "kit/foundation/TimeZoneRules.hpp"

#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <unicode/datefmt.h>
#include <unicode/locid.h>

namespace kit {
namespace {

icu::Locale localeFor(const std::string& languageTag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(languageTag, status);
    // An empty tag counts as invalid too and gives English.
    if (U_FAILURE(status) || locale.isBogus() || languageTag.empty())
        return icu::Locale::getEnglish();
    return locale;
}

std::unique_ptr<icu::DateFormat> makeFormat(DateFormatter::Style style, const icu::Locale& locale)
{
    switch (style) {
    case DateFormatter::Style::abbreviatedDate:
        return std::unique_ptr<icu::DateFormat>(
            icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    case DateFormatter::Style::shortTime:
        return std::unique_ptr<icu::DateFormat>(
            icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    case DateFormatter::Style::abbreviatedDateShortTime:
        return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateTimeInstance(
            icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    case DateFormatter::Style::timeWithSeconds:
        return std::unique_ptr<icu::DateFormat>(
            icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    }
    // Reached only by a value outside the enumerators; the null makes Impl's constructor throw.
    return nullptr;
}

} // namespace

struct DateFormatter::Impl {
    Style style;
    std::string languageTag;
    TimeZone zone;
    // ICU's formatters keep a working calendar inside, so one call at a time.
    mutable std::mutex mutex;
    std::unique_ptr<icu::DateFormat> format;

    Impl(Style s, std::string tag, TimeZone z) : style(s), languageTag(std::move(tag)), zone(std::move(z))
    {
        format = makeFormat(style, localeFor(languageTag));
        if (!format)
            throw std::runtime_error("no date format for " + languageTag);
        // setTimeZone copies the zone, so the format does not depend on how long the rules live.
        format->setTimeZone(*zone.rules().zone);
    }
};

DateFormatter::DateFormatter(Style style, const std::string& languageTag, const TimeZone& zone)
    : impl_(std::make_unique<Impl>(style, languageTag, zone))
{
}

// A moved-from formatter has no Impl: it may only be assigned to or destroyed.
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

const DateFormatter& DateFormatter::shared(Style style, const std::string& languageTag, const TimeZone& zone)
{
    using Key = std::tuple<Style, std::string, std::string>;
    static std::mutex mutex;
    static std::map<Key, std::unique_ptr<DateFormatter>> formatters;
    // Held while building, so two threads asking for the same key never build it twice. Entries
    // are never erased, which keeps the returned references valid. If building throws, the slot
    // stays null and the next call tries again.
    const std::lock_guard lock(mutex);
    auto& slot = formatters[Key{style, languageTag, zone.identifier()}];
    if (!slot)
        slot = std::make_unique<DateFormatter>(style, languageTag, zone);
    return *slot;
}

std::string DateFormatter::string(Date date) const
{
    icu::UnicodeString text;
    {
        // The lock covers only the ICU call; the text is local to this call.
        const std::lock_guard lock(impl_->mutex);
        impl_->format->format(IcuMoments::toUDate(IcuMoments::clampedSeconds(date)), text);
    }
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

DateFormatter::Style DateFormatter::style() const
{
    return impl_->style;
}

const std::string& DateFormatter::languageTag() const
{
    return impl_->languageTag;
}

const TimeZone& DateFormatter::timeZone() const
{
    return impl_->zone;
}

} // namespace kit
