/*
 * Fills an AtmospherePage with bindings, flags and actions that work on the app model, then shows
 * it on a dark ground. The page gets no model pointer of its own: its edits come back through
 * these closures, so the model must outlive the view. The only state kept here is whether the
 * developers' section is unfolded.
 */
#include "velmora/tools/WorldAtmosphereControls.hpp"

#include "kit/ui/Component.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/tools/AtmospherePage.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

namespace {

// Reads and writes through the value's address, so the model's value has to stay in place while
// the binding is in use.
template <class T> kit::Binding<T> bind(ModelValue<T>& value)
{
    ModelValue<T>* held = &value;
    return {[held] { return held->get(); }, [held](T now) { *held = now; }};
}

} // namespace

kit::View WorldAtmosphereControls::body() const
{
    const WorldAtmosphereControls controls = *this;
    return kit::Component("WorldAtmosphereControls", [controls](kit::ViewContext& context) {
        auto showCloudControls = context.state<bool>("showCloudControls", false);
        AppModel* m = controls.model;
        const bool systemReduceMotion = context.environment().reduceMotion;
        AtmospherePage page;
        page.preset = bind(m->worldWeatherPreset);
        page.pace = bind(m->worldWeatherPace);
        page.wander = bind(m->worldAutonomous);
        // Writing goes through the model's setter instead of a plain bind, so switching the
        // instrument runs whatever that method does.
        page.instrument = {[m] { return m->worldInstrumentEnabled.get(); },
                           [m](bool on) { m->setWorldInstrument(on); }};
        page.volume = bind(m->soundVolume);
        page.soundOn = m->soundEnabled.get();
        page.instrumentReady = m->worldInstrumentReady.get();
        // Lightning follows the app's own setting alone, while motion below also stops for the
        // system's reduced motion.
        page.lightningPaused = m->reducedMotion.get();
        page.motion = !m->reducedMotion.get() && !systemReduceMotion;
        page.previewLightning = [m] {
            // Each press makes a new token value, so repeated previews remain distinguishable.
            m->worldLightningPreviewToken = m->worldLightningPreviewToken.get() + 1;
        };
        // Offsets add up: three presses move it by 720.
        page.nextMoment = [m] { m->worldWeatherOffset = m->worldWeatherOffset.get() + 240; };
        page.enableSound = [m] { m->soundEnabled = true; };
        if (m->developerToolsVisible.get() || m->developerToolsRevealedThisLaunch.get()) {
            page.developer = controls.cloudSection(showCloudControls.binding());
        }
        return kit::View(page)
            .background(kit::Shape::rectangle(), DazirTheme::ink())
            .preferredColorScheme(kit::ColorScheme::dark);
    });
}

} // namespace velmora
