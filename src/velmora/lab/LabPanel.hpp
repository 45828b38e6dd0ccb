#pragma once

#include "kit/ui/Environment.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class AppModel;

/// The close button the window gives its lab. The panel wears it at its card's top-trailing corner, inside
/// its scrolling, so the button scrolls with the card and lies over none of its rows (fixed over the
/// scrolling card, it covered the signal source's choice). Empty: the card has no close button.
extern const kit::EnvironmentKey<std::function<kit::View()>> labCloseButton;

/// The application's lab, shown over the world while the model's `showLab` is set: where body signals
/// come from (a headband or none), the demo sensor with its faults and trace, whether the aurora follows
/// the work feedback, the world's response, and a preview of a richer sea. Every control is bound straight
/// to the model; the panel keeps nothing and writes nothing into the record.
struct LabPanel {
    /// What the lab shows of parts that other subsystems own; an absent part keeps its row out.
    struct Parts {
        /// The headband connection card, shown while the headband is in use.
        std::function<kit::View()> connectionCard;
        /// The headband console sheet exists: the two buttons that open it show.
        bool console = false;
    };

    std::shared_ptr<AppModel> model;
    Parts parts;

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View sourcePicker() const;
    /// The rows below the source picker, by source: the headband's or the demo sensor's.
    void appendHeadbandGroup(std::vector<kit::View>& items) const;
    void appendDemoGroup(std::vector<kit::View>& items) const;
    kit::View syntheticBlock() const;
    kit::View consoleButton(const char* title, bool prominent) const;
};

} // namespace velmora
