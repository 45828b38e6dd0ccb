/*
 * Decides when the gift card comes up and carries its keepsake choice to the preferences. At
 * launch, presentIfFirstLaunch() gathers the seen flag and any acceptance scenes, lets
 * showsOnLaunch() judge them and calls present() if the card is due. The two published values
 * mirror that outcome for the view.
 */
#include "velmora/giftcard/AppGiftCardPresenter.hpp"

#include "kit/foundation/InProcessNotifications.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/keepsake/KeepsakeConsent.hpp"
#include "velmora/keepsakes/StoredPreference.hpp"

#include <stdexcept>

namespace velmora {
namespace {

const kit::Log& log()
{
    static const kit::Log instance("org.sorelle.velmora", "giftCard");
    return instance;
}

} // namespace

AppGiftCardPresenter::AppGiftCardPresenter(Services services) : services_(std::move(services))
{
    // Checked once here, because the other methods use the store without asking.
    if (!services_.store) {
        throw std::invalid_argument("the gift card needs the instance's preferences suite");
    }
    keepsakesEnabled.set(services_.store->boolValue(tessavin::KeepsakeConsent::enabledKey).value_or(false));
}

bool AppGiftCardPresenter::showsOnLaunch(bool seen, tessavin::SessionPhase phase,
                                         const std::optional<std::vector<std::string>>& acceptanceScenes)
{
    // A scene list replaces the normal rule entirely: seen and phase no longer count, and an empty
    // list means no card.
    if (acceptanceScenes) {
        for (const std::string& scene : *acceptanceScenes) {
            if (scene.starts_with("gift")) {
                return true;
            }
        }
        return false;
    }
    return !seen && (phase == tessavin::SessionPhase::idle || phase == tessavin::SessionPhase::ended);
}

std::optional<std::vector<std::string>>
AppGiftCardPresenter::acceptanceScenes(bool acceptanceActive, const kit::Environment& environment)
{
    if (!acceptanceActive) {
        return std::nullopt;
    }
    const std::optional<std::string> value = environment.value("VELMORA_ACCEPTANCE_SCENES");
    if (!value) {
        return std::nullopt;
    }
    std::vector<std::string> scenes;
    std::size_t begin = 0;
    // "gift,,tools" gives "gift" and "tools", since the piece between the commas has no length.
    // After a trailing comma, begin equals the size and the last, empty piece is dropped too.
    while (begin <= value->size()) {
        const std::size_t comma = value->find(',', begin);
        const std::size_t end = comma == std::string::npos ? value->size() : comma;
        if (end > begin) {
            scenes.push_back(value->substr(begin, end - begin));
        }
        if (comma == std::string::npos) {
            break;
        }
        begin = comma + 1;
    }
    return scenes;
}

void AppGiftCardPresenter::presentIfFirstLaunch(tessavin::SessionPhase phase)
{
    // Without a callback the process counts as a normal run.
    const bool active = services_.acceptanceActive && services_.acceptanceActive();
    const bool seen = services_.store->boolValue(seenKey).value_or(false);
    if (showsOnLaunch(seen, phase, acceptanceScenes(active, services_.environment))) {
        present();
    }
}

void AppGiftCardPresenter::present()
{
    // Read again on each showing, as the stored consent may have changed since the last one.
    keepsakesEnabled.set(services_.store->boolValue(tessavin::KeepsakeConsent::enabledKey).value_or(false));
    services_.store->setBool(seenKey, true);
    isShown.set(true);
}

void AppGiftCardPresenter::setKeepsakes(bool on)
{
    // The store is written first, the published value follows and the notification comes last, so
    // listeners find the new choice in both places. A failed save is logged but doesn't stop the
    // other two.
    services_.store->setBool(tessavin::KeepsakeConsent::enabledKey, on);
    const kit::FileSystem& files =
        services_.storeFileSystem ? *services_.storeFileSystem : *kit::LocalFileSystem::shared();
    if (!StoredPreference::holds(*services_.store, files, tessavin::KeepsakeConsent::enabledKey, on)) {
        // The choice holds for this run; the keepsake controller writes it again at each consent refresh.
        log().error(std::string("keepsake consent from the gift card (") + (on ? "on" : "off") +
                    ") not saved to the preferences file");
    }
    keepsakesEnabled.set(on);
    kit::InProcessNotifications::shared().post(consentChangedName);
}

} // namespace velmora
