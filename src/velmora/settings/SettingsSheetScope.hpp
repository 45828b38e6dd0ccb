#pragma once

#include "kit/ui/Component.hpp"
#include "velmora/settings/SettingsDurations.hpp"
#include "velmora/settings/SettingsSheet.hpp"

#include <memory>
#include <string>

namespace velmora {

/// What the sections of one presentation of the settings sheet share: the model, the sheet's own state
/// and the host that redraws after a write the model does not announce (a stored preference, a staged
/// duration).
struct SettingsSheet::Scope {
    std::shared_ptr<AppModel> model;
    std::shared_ptr<SettingsDurations> durations;
    kit::State<std::string> domainError;
    kit::State<bool> showAuroraTuning;
    kit::ViewHost* host;
    std::shared_ptr<FocusProtectionController> protection;

    void redraw() const { host->invalidate(); }
    /// `binding` that redraws the sheet after each write.
    template <class T> kit::Binding<T> redrawing(kit::Binding<T> binding) const
    {
        kit::ViewHost* h = host;
        return {binding.get, [binding, h](T value) {
                    binding.set(std::move(value));
                    h->invalidate();
                }};
    }
};

} // namespace velmora
