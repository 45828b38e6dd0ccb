#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <string>
#include <vector>

namespace velmora {

// The five rest activities as chips. Choosing one only writes its id into the binding; whoever owns the
// binding saves it. An id that is none of the five (a value stored by another version) selects no chip.
struct RecoveryChooser {
    struct Choice {
        std::string id;
        std::string label;
        std::string systemImage;
    };

    kit::Binding<std::string> selection;

    // The activities in the order they are shown, labels in the interface language.
    static std::vector<Choice> choices();

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View chip(const Choice& choice) const;
    kit::View singleRow() const;
    kit::View twoColumnGrid() const;
};

// The one-sentence guidance for a rest activity; unknown ids read as staying quiet.
std::string recoveryDescription(const std::string& activityID);

} // namespace velmora
