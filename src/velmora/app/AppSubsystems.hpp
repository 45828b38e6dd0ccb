#pragma once

#include "kit/desktop/services/DesktopApplications.hpp"
#include "kit/desktop/FilePanels.hpp"
#include "kit/desktop/services/SoundTheme.hpp"
#include "velmora/app/AmbientAudioLink.hpp"
#include "velmora/app/FocusProtection.hpp"
#include "velmora/app/KeepsakeController.hpp"
#include "velmora/app/LiveMuseModel.hpp"
#include "velmora/app/ReturnNotifications.hpp"
#include "velmora/app/WorldInstrumentLink.hpp"
#include "velmora/values/WorldStateFeed.hpp"

#include <memory>

namespace velmora {

/// The owned objects of other subsystems that the model reaches only through their operations. Every
/// field starts as the inert stand-in; a subsystem that exists hands in its real object.
struct AppSubsystems {
    std::shared_ptr<LiveMuseModel> muse = std::make_shared<LiveMuseModel>();
    std::shared_ptr<WorldStateFeed> worldFeed = std::make_shared<WorldStateFeed>();
    std::shared_ptr<KeepsakeController> keepsakes = std::make_shared<KeepsakeController>();
    std::shared_ptr<WorldInstrumentLink> worldInstrument = std::make_shared<WorldInstrumentLink>();
    std::shared_ptr<FocusProtection> protection = std::make_shared<FocusProtection>();
    std::shared_ptr<ReturnNotifications> notifications = std::make_shared<ReturnNotifications>();
    std::shared_ptr<AmbientAudioLink> audio = std::make_shared<AmbientAudioLink>();
    /// The stop cue's "Glass"; silence until the program hands in the desktop's sound theme.
    std::shared_ptr<kit::SoundTheme> sound = std::make_shared<kit::SoundTheme>();
    /// The save panel of the export; every panel is cancelled until the program hands in the desktop's.
    std::shared_ptr<kit::FilePanels> filePanels = std::make_shared<kit::NoFilePanels>();
    /// The installed applications the blocked-applications chooser offers; the standard folders alone until
    /// the program hands in the ones its environment names.
    std::shared_ptr<kit::DesktopApplications> applications =
        std::make_shared<kit::DesktopApplications>(kit::Environment(kit::Environment::Variables{}));
};

} // namespace velmora
