/*
 * Passes the language choice through to the L10n preferences and announces changes to it.
 */
#include "velmora/l10n/AppLocalization.hpp"

#include "velmora/l10n/L10n.hpp"

namespace velmora {

AppLocalization& AppLocalization::shared()
{
    static AppLocalization instance;
    return instance;
}

AppLanguage AppLocalization::language() const
{
    return L10n::language();
}

void AppLocalization::setLanguage(AppLanguage language)
{
    // Compares choices, not shown languages: going from system to english is announced even where
    // system already resolves to "en".
    if (language == L10n::language()) {
        return;
    }
    // Stored before either signal, so observers calling language() read the new choice.
    L10n::defaults().setString("appLanguage", toString(language));
    objectWillChange.emit();
    appLanguageChanged().emit();
}

kit::Signal<>& AppLocalization::appLanguageChanged()
{
    static kit::Signal<> signal;
    return signal;
}

std::string AppLocalization::appLanguageChangedName()
{
    return std::string(AppIdentity::reverseDomainPrefix) + ".appLanguageChanged";
}

} // namespace velmora
