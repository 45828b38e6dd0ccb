#pragma once

#include "kit/foundation/Signal.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/l10n/AppLanguage.hpp"

#include <string>

namespace velmora {

// The one observable holder of the language choice. It keeps no copy: the choice lives in the preferences
// suite (L10n::defaults()). Read and set on the main thread.
class AppLocalization {
  public:
    static AppLocalization& shared();

    // The stored choice (L10n::language()).
    AppLanguage language() const;
    // Stores and announces a new choice: nothing happens when it equals the stored one; otherwise the raw
    // text goes under "appLanguage", then objectWillChange is emitted (views re-render and read the new
    // value), then appLanguageChanged().
    void setLanguage(AppLanguage language);

    // Views that show text re-render on this.
    kit::Signal<> objectWillChange;

    // The process-wide announcement after every change of language, for observers that are not views
    // (menu-bar controller, return notifications, the native menus).
    static kit::Signal<>& appLanguageChanged();
    static std::string appLanguageChangedName(); // "<reverse-domain prefix>.appLanguageChanged"

  private:
    AppLocalization() = default;
};

} // namespace velmora
