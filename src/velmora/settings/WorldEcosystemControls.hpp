#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/ecosystem/WorldInputPolicy.hpp"
#include "tessavin/world/WorldInputReason.hpp"
#include "tessavin/world/WorldInputSource.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class AppModel;

/// The world response panel of the lab: whether and how gently body signals may touch the sea, the
/// router's current reasons and gains, and a synthetic preview to rehearse it. Every control reads or
/// writes the model; the panel keeps only whether its "source and preview" group is open.
struct WorldEcosystemControls {
    /// What the panel reads of the headband besides its connection word.
    struct Headband {
        /// The analyzer's latest wear estimate; none while it has none.
        std::function<std::optional<bool>()> headbandOn;
        /// Opens the headband's device and quality sheet.
        std::function<void()> openConsole;
    };

    std::shared_ptr<AppModel> model;
    Headband headband;

    /// Texts in the interface language: English when it resolves to "en", else Chinese.
    static std::string sourceText(tessavin::WorldInputSource source, bool english);
    static std::string reasonText(tessavin::WorldInputReason reason, bool english);
    /// The wear warning shows only with the preview off, a policy that reads the body, a connected
    /// headband and wear not confirmed.
    static bool showsWearWarning(tessavin::WorldInputPolicy policy, bool previewOn,
                                 const std::string& museState, std::optional<bool> headbandOn);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
