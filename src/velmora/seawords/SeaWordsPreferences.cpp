/*
 * Loads three settings from a defaults suite into observable values and writes each one back
 * through its setter. Readers take them together as one settings value or share a single handler
 * across all three.
 */
#include "velmora/seawords/SeaWordsPreferences.hpp"

namespace velmora {

using tessavin::SeaWordFrequency;

namespace {

bool storedEnabled(const kit::Defaults* suite)
{
    return suite ? suite->boolValue(SeaWordsPreferences::enabledKey).value_or(true) : true;
}

SeaWordFrequency storedFrequency(const kit::Defaults* suite)
{
    const auto text = suite ? suite->stringValue(SeaWordsPreferences::frequencyKey) : std::nullopt;
    // A missing suite, a missing value and any text other than "rare" all read as moderate.
    return text == "rare" ? SeaWordFrequency::rare : SeaWordFrequency::moderate;
}

bool storedWhenHidden(const kit::Defaults* suite)
{
    return suite ? suite->boolValue(SeaWordsPreferences::whenHiddenKey).value_or(false) : false;
}

} // namespace

// The readers use the member, since the parameter has already been moved from; the suite must
// therefore stay declared before the three values.
SeaWordsPreferences::SeaWordsPreferences(std::shared_ptr<kit::Defaults> suite)
    : suite_(std::move(suite)), enabled_(storedEnabled(suite_.get())),
      frequency_(storedFrequency(suite_.get())), showWhenInterfaceHidden_(storedWhenHidden(suite_.get()))
{
}

void SeaWordsPreferences::setEnabled(bool value)
{
    enabled_.set(value);
    if (suite_)
        suite_->setBool(enabledKey, value);
}

void SeaWordsPreferences::setFrequency(SeaWordFrequency value)
{
    frequency_.set(value);
    if (suite_)
        suite_->setString(frequencyKey, tessavin::toString(value));
}

void SeaWordsPreferences::setShowWhenInterfaceHidden(bool value)
{
    showWhenInterfaceHidden_.set(value);
    if (suite_)
        suite_->setBool(whenHiddenKey, value);
}

tessavin::SeaWordSettings SeaWordsPreferences::settings() const
{
    // Filled by position, so the order here must match what the settings type expects.
    return {enabled_.get(), frequency_.get(), showWhenInterfaceHidden_.get()};
}

std::vector<kit::Subscription> SeaWordsPreferences::subscribe(const std::function<void()>& handler)
{
    std::vector<kit::Subscription> subscriptions;
    // Each subscription keeps its own copy of the handler and drops the new value, so the handler
    // has to read the settings itself.
    subscriptions.push_back(enabled_.subscribe([handler](bool) { handler(); }));
    subscriptions.push_back(frequency_.subscribe([handler](SeaWordFrequency) { handler(); }));
    subscriptions.push_back(showWhenInterfaceHidden_.subscribe([handler](bool) { handler(); }));
    return subscriptions;
}

} // namespace velmora
