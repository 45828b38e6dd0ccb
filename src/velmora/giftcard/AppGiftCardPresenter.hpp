#pragma once

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Published.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "velmora/tools/GiftCardPresenter.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// The state behind the gift card: whether it is asked on screen, the consent it shows, and the two
/// preferences it reads and writes. It comes up by itself once, on the first launch, and again whenever
/// the tray or the tools panel asks. Main thread only.
class AppGiftCardPresenter final : public GiftCardPresenter {
  public:
    static constexpr const char* seenKey = "giftCardSeen";
    /// Posted in the process whenever the card stores a consent.
    static constexpr const char* consentChangedName = "org.sorelle.velmora.keepsakesConsentChanged";

    struct Services {
        /// The running instance's suite, the one the model and the keepsake controller use: never another,
        /// so a separate instance never writes into the released program's preferences.
        std::shared_ptr<kit::Defaults> store;
        /// The file system the suite writes with; the local one when empty.
        std::shared_ptr<kit::FileSystem> storeFileSystem;
        /// Whether this process is an acceptance run.
        std::function<bool()> acceptanceActive;
        /// Where an acceptance run's scene list is read; none set unless the program hands its own in.
        kit::Environment environment{kit::Environment::Variables{}};
    };

    explicit AppGiftCardPresenter(Services services);

    kit::Published<bool> isShown{false};
    kit::Published<bool> keepsakesEnabled{false};

    /// Shows the card when the launch rule says so.
    void presentIfFirstLaunch(tessavin::SessionPhase phase);
    /// Shows the card now, with the consent as stored, and marks it as seen.
    void present() override;
    /// Stores and shows the consent, and tells the process.
    void setKeepsakes(bool on);

    /// The launch rule: in an acceptance run with a scene list, whether a scene begins with "gift";
    /// otherwise a card never seen, on an idle or ended day.
    static bool showsOnLaunch(bool seen, tessavin::SessionPhase phase,
                              const std::optional<std::vector<std::string>>& acceptanceScenes);
    /// The scene list of an acceptance run: the variable split at ",", empty pieces dropped; none outside an
    /// acceptance run or without the variable.
    static std::optional<std::vector<std::string>> acceptanceScenes(bool acceptanceActive,
                                                                    const kit::Environment& environment);

  private:
    Services services_;
};

} // namespace velmora
