#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"
#include "velmora/protection/BrowserPermissionState.hpp"
#include "velmora/settings/MenuBarPreviewLight.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class DesktopApplications;
class ViewHost;
} // namespace kit

namespace velmora {

class AppModel;
class FocusProtectionController;
struct SettingsDurations;

/// The one sheet that holds every preference. Most controls act the moment they change; only the default
/// work and rest minutes are staged here and written into the record when the sheet closes, and only
/// those the user changed in this sheet. The protection rules are saved on every change and again on
/// closing; nothing is saved while the application is quitting.
struct SettingsSheet {
    /// The pieces of other subsystems the sheet places; an absent one leaves its slot empty (the restore
    /// row shows a placeholder until it is handed in).
    struct Parts {
        /// The menu-bar light the preview row draws and plays; none: a resting stand-in light.
        std::shared_ptr<MenuBarPreviewLight> light;
        /// The clock the preview's start is read from; the system's uptime when empty.
        std::shared_ptr<const kit::UptimeClock> uptimeClock;
        /// Focus protection as the settings read it (status, browser permissions); taken from the model's
        /// subsystems when it is the real controller.
        std::shared_ptr<FocusProtectionController> protection;
        std::function<kit::View()> restoreRow;      ///< restore from a daily backup
        std::function<kit::View()> keepsakeSection; ///< keepsake preferences
        std::function<kit::View()> seaWordsSection; ///< sea-words preferences
        std::function<kit::View()> auroraTuning;    ///< the developer's aurora tuner
    };

    std::shared_ptr<AppModel> model;
    std::function<void()> dismiss;
    Parts parts;

    /// The sheet's frame for the main window's size: width within 420…620 of the window's less 24,
    /// height at most 740 then at least 300 of the window's less 28.
    static kit::Size frame(kit::Size window);
    /// Writes the staged durations the user changed (one `setDurations`, one `changed`), then saves the
    /// protection rules; nothing at all while the model prepares to exit.
    static void saveSettings(AppModel& model, const SettingsDurations& durations);
    /// The name of an installed application: its desktop entry's Name, else the identifier itself.
    static std::string applicationName(const kit::DesktopApplications& applications,
                                       const std::string& identifier);
    /// The Chinese source text of a browser's permission label (none: never checked).
    static std::string browserPermissionLabel(std::optional<BrowserPermissionState> state);
    /// The website typed into the protection field, added when it names a host; the error text otherwise.
    /// Returns the error shown under the field ("" when accepted).
    static std::string addDomain(AppModel& model);

    kit::View body() const;
    operator kit::View() const { return body(); }

    struct Scope;

  private:
    kit::View sections(const Scope& scope) const;
    kit::View bottomBar(const Scope& scope) const;
    static kit::View languageSettings();
    static kit::View rhythmSettings(const Scope& scope);
    kit::View menuBarSettings(const Scope& scope) const;
    static kit::View protectionSettings(const Scope& scope);
    static kit::View restSettings(const Scope& scope);
    static kit::View breathingSettings(const Scope& scope);
    static kit::View appearanceSettings(const Scope& scope);
    kit::View auroraSettings(const Scope& scope) const;
    static kit::View developerSettings(const Scope& scope);
};

} // namespace velmora
