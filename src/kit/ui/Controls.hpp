#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// The standard controls, in the kit's own quiet look for the dark ground.
// Every one is listed by queries with its role and value, and is driven by
// the pointer (and, where a control has keys of its own, by keys).

enum class ToggleStyle { switchStyle, checkbox };
// A switch (label leading, switch trailing) or a checkbox (box, then label).
View Toggle(View label, Binding<bool> isOn, ToggleStyle style = ToggleStyle::switchStyle);
View Toggle(std::string title, Binding<bool> isOn, ToggleStyle style = ToggleStyle::switchStyle);

// A track and a knob; clicking or dragging anywhere on the track sets the
// value (snapped to `step` when given). `onEditingChanged` is told true when
// a drag begins and false when it ends.
struct SliderOptions {
    double minimum = 0;
    double maximum = 1;
    std::optional<double> step;
    std::function<void(bool)> onEditingChanged;
};
View Slider(Binding<double> value, SliderOptions options = {});

// A label with decrement and increment buttons, clamped to its range.
View Stepper(View label, Binding<double> value, double minimum, double maximum, double step = 1);

enum class PickerStyle { segmented, menu, inlineList };
// Whether the title is drawn beside the control. A hidden title takes no room but still names the
// picker to queries and assistive tools, where a row's own text already says what it is for.
enum class PickerLabel { visible, hidden };
// One choice of several, by index; `Picker` below maps a caller's values.
View PickerByIndex(std::string title, Binding<int> selection, std::vector<std::string> options,
                   PickerStyle style, PickerLabel label = PickerLabel::visible);
template <class T>
View Picker(std::string title, Binding<T> selection, std::vector<std::pair<T, std::string>> options,
            PickerStyle style = PickerStyle::segmented, PickerLabel label = PickerLabel::visible)
{
    std::vector<std::string> titles;
    for (const auto& o : options)
        titles.push_back(o.second);
    Binding<int> index{[selection, options] {
                           const T now = selection.get();
                           for (std::size_t i = 0; i < options.size(); ++i)
                               if (options[i].first == now)
                                   return int(i);
                           return -1;
                       },
                       [selection, options](int i) {
                           if (i >= 0 && std::size_t(i) < options.size())
                               selection.set(options[std::size_t(i)].first);
                       }};
    return PickerByIndex(std::move(title), std::move(index), std::move(titles), style, label);
}

// A bar filled to `fraction` (0 to 1); without one, a turning arc.
View ProgressView(std::optional<double> fraction = std::nullopt);

// A thin line across the stack it sits in.
View Divider();
// A symbol and a title side by side.
View Label(std::string title, std::string systemImage);
// Text that opens an address through the host's URL opener.
View Link(std::string title, std::string url);

// A titled row that shows or hides its content below it.
View DisclosureGroup(View label, Binding<bool> isExpanded, View content);

// A pull-down menu: a button that opens a list of actions.
struct MenuItem {
    std::string title;
    std::function<void()> action;
    bool destructive = false;
};
View MenuButton(View label, std::vector<MenuItem> items);

// The first child whose ideal size fits the proposal (the last one otherwise).
View ViewThatFits(std::vector<View> candidates);
// The same, constrained along one axis only: each child is measured at its ideal length along `axis`
// and at the offered length across it, and only `axis` decides whether it fits.
View ViewThatFits(Axis axis, std::vector<View> candidates);

} // namespace kit
