// Pickers (segmented, pop-up menu, inline list) and pull-down menus.
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/MenuList.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"

namespace kit {
namespace {

// A choice's button tells assistive tools whether it is the one chosen.
View chosenIf(bool chosen, View choice)
{
    return chosen ? choice.accessibilityAddTraits(AccessibilityTrait::selected) : choice;
}

// `chosen` is passed in by PickerByIndex rather than read again here. When it matches no option,
// no segment is highlighted or carries the selected trait.
View segmented(Binding<int> selection, const std::vector<std::string>& options, int chosen)
{
    std::vector<View> cells;
    for (std::size_t i = 0; i < options.size(); ++i) {
        // Compared as int because `chosen` may be -1.
        const bool on = int(i) == chosen;
        cells.push_back(chosenIf(
            on,
            // A title of one word keeps it whole: its segment is at least as wide as the word. A title of
            // several words may wrap between them, so a long one does not push the picker past its row.
            Button(Text(options[i])
                       .fixedSize(options[i].find(' ') == std::string::npos, false)
                       .padding(10, 3)
                       .frame(FrameBounds{.maxWidth = 1e9}),
                   [selection, i] { selection.set(int(i)); })
                .buttonStyle([on](const ButtonConfiguration& c) {
                    // The chosen segment dims when pressed, from 0.22 to 0.17, while the others
                    // brighten from 0 through 0.09 to 0.12. Even pressed, the chosen one thus
                    // stays the brightest, and it shows no hover change.
                    return c.label.background(Shape::roundedRectangle(5, CornerStyle::continuous),
                                              Color::white(on            ? (c.isPressed ? 0.17 : 0.22)
                                                           : c.isPressed ? 0.12
                                                           : c.isHovered ? 0.09
                                                                         : 0));
                })));
    }
    return HStack(cells, 2).padding(2).background(Shape::roundedRectangle(7, CornerStyle::continuous),
                                                  Color::white(0.08));
}

View inlineList(Binding<int> selection, const std::vector<std::string>& options, int chosen)
{
    std::vector<View> rows;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const bool on = int(i) == chosen;
        // The round mark shows the choice; under the pointer its edge lightens, held down it fills faintly.
        const auto mark = [on](const ButtonConfiguration& c) {
            const Shape circle = Shape::circle();
            // The chosen mark is a disc in the accent colour with a white dot 6 across; pressing
            // mixes in 15 percent black.
            if (on)
                return ZStack({circle.fill(c.accent.mixed(Color::black(), c.isPressed ? 0.15 : 0)),
                               circle.fill(Color::white()).frame(6, 6)})
                    .frame(14, 14);
            return ZStack({circle.fill(Color::white(c.isPressed   ? 0.16
                                                    : c.isHovered ? 0.08
                                                                  : 0)),
                           circle.strokeBorder(Color::white(c.isHovered || c.isPressed ? 0.75 : 0.45), 1)})
                .frame(14, 14);
        };
        const std::string title = options[i];
        rows.push_back(chosenIf(on, Button(Text(title), [selection, i] {
                                        selection.set(int(i));
                                    }).buttonStyle([mark](const ButtonConfiguration& c) {
            // The mark is built inside the button style because the hover and press states it
            // depends on arrive with the configuration.
            return HStack({mark(c), c.label}, 7).contentShape(Shape::rectangle());
        })));
    }
    return VStack(HAlign::leading, 6, rows);
}

// Wrapped in a Component because the menu needs state of its own to remember whether it is open;
// the selection itself stays in the caller's binding.
View menuPopUp(const std::vector<std::string>& options, Binding<int> selection, int chosen)
{
    return Component("MenuPicker", [options, selection, chosen](ViewContext& ctx) {
        auto open = ctx.state<bool>("open", false);
        std::vector<MenuItem> items;
        // Each item only writes its index to the binding. Closing the menu is left to
        // menuItemList, which does so for all items alike.
        for (std::size_t i = 0; i < options.size(); ++i)
            items.push_back({options[i], [selection, i] { selection.set(int(i)); }, false});
        // An index of -1 or one beyond the list leaves the button's text empty instead of reading
        // out of range.
        const std::string shown = chosen >= 0 && std::size_t(chosen) < options.size()
                                      ? options[std::size_t(chosen)]
                                      : std::string{};
        return Button(
                   HStack({Text(shown), Spacer(4), SymbolImage("chevron.down").frame(8, 8)}, 6).padding(8, 3),
                   [open] { open.set(true); })
            .popover(open.binding(), Edge::top, menuItemList(items, open));
    });
}

} // namespace

// A list of actions in a popover next to what opens it.
View menuItemList(std::vector<MenuItem> items, State<bool> open)
{
    std::vector<View> rows;
    for (auto& item : items) {
        // The click handler takes its own copy of the action, since `items` is a parameter that is
        // gone by the time the row is clicked.
        auto action = item.action;
        rows.push_back(
            Button(Text(item.title)
                       .foregroundColor(item.destructive ? Color::rgb(1, 0.42, 0.4) : Color::white(0.9))
                       .frame(FrameBounds{.maxWidth = 1e9, .alignment = Alignment::leading()})
                       .padding(10, 4),
                   [action, open] {
                       // The open state is cleared before the action runs, so an action that sets
                       // state of its own has the last word. An item without an action just closes
                       // the menu.
                       open.set(false);
                       if (action)
                           action();
                   })
                .buttonStyle([](const ButtonConfiguration& c) {
                    return c.label.background(Shape::roundedRectangle(4), c.isPressed   ? c.accent
                                                                          : c.isHovered ? Color::white(0.1)
                                                                                        : Color::clear());
                }));
    }
    // The rows accept widths up to 1e9, so the column is fixed to its ideal width to keep the
    // popover from stretching; short menus are still at least 140 wide.
    return VStack(rows, 0).fixedSize(true, false).padding(4).frame(FrameBounds{.minWidth = 140});
}

// Reads the selection once, builds the control in the requested style, then adds the visible title
// and the accessibility details around it.
View PickerByIndex(std::string title, Binding<int> selection, std::vector<std::string> options,
                   PickerStyle style, PickerLabel label)
{
    // A binding without a getter gives -1, which every style treats as nothing chosen.
    const int chosen = selection.get ? selection.get() : -1;
    View control = style == PickerStyle::segmented ? segmented(selection, options, chosen)
                   : style == PickerStyle::menu    ? menuPopUp(options, selection, chosen)
                                                   : inlineList(selection, options, chosen);
    // Assistive tools are given the title of the chosen option rather than its index, or an empty
    // value when the index matches no option.
    const std::string value =
        chosen >= 0 && std::size_t(chosen) < options.size() ? options[std::size_t(chosen)] : std::string{};
    // A menu's button fades by its own style when disabled; the other looks fade here.
    if (style != PickerStyle::menu)
        control = dimmedWhenDisabled(control);
    // Hiding the label affects only what is drawn: the title is still passed on as the
    // accessibility label below.
    View row = title.empty() || label == PickerLabel::hidden
                   ? control
                   : HStack({dimmedWhenDisabled(Text(title)), control}, 10);
    return row.accessibilityRole(Role::picker).accessibilityLabel(title).accessibilityValue(value);
}

// Opens the same kind of popover as the menu picker, but with the caller's own label and actions
// and no selection to show.
View MenuButton(View label, std::vector<MenuItem> items)
{
    return Component("MenuButton", [label, items](ViewContext& ctx) {
        // The same state handle goes to the button, the popover and the item list: the button sets
        // it, the popover follows it, and choosing an item clears it.
        auto open = ctx.state<bool>("open", false);
        return Button(label, [open] { open.set(true); })
            .popover(open.binding(), Edge::top, menuItemList(items, open))
            .accessibilityRole(Role::menu);
    });
}

} // namespace kit
