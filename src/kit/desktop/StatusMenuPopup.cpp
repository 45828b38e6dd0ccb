/*
 * Builds the view tree of a menu and works out the height that tree needs. Both walk the same
 * items with the same set of expanded submenus, and they must agree on each row's height, or the
 * window would not fit its content. Clicking a row either expands or collapses its submenu,
 * followed by the resize callback, or hands the item to the choose callback; keys reach the choose
 * and dismiss callbacks through the key handler.
 */
#include "kit/desktop/StatusMenuPopup.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Font.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"

namespace kit {

namespace {

constexpr double rowHeight = 24;
constexpr double headerHeight = 24;
constexpr double separatorHeight = 9;
constexpr double edge = 6;
constexpr Color text = Color::white(0.92);
constexpr Color dimmed = Color::white(0.38);
constexpr Color highlight = Color::rgb(0.24, 0.46, 0.86);

// Must decide in the same order as `rows`: hidden first, then a custom view with its own height,
// then the kind. A change to one belongs in the other too.
double itemHeight(const MenuModel::Item& item)
{
    if (item.hidden)
        return 0;
    if (item.view)
        return item.view->size.height;
    switch (item.kind) {
    case MenuModel::Kind::separator:
        return separatorHeight;
    case MenuModel::Kind::header:
        return headerHeight;
    case MenuModel::Kind::action:
        break;
    }
    return rowHeight;
}

// Each case fills the same 18 by 18 slot, so titles line up whether or not a row has a mark. A
// checkmark takes precedence over the item's image.
View leadingMark(const MenuModel::Item& item)
{
    if (item.on)
        return SymbolImage("checkmark").frame(12, 12).frame(18, 18);
    if (item.image)
        return ImageView(item.image).frame(18, 18);
    return EmptyView().frame(18, 18);
}

View separatorRow()
{
    return Divider().padding(10, 4).frame(std::nullopt, separatorHeight);
}

View headerRow(const MenuModel::Item& item)
{
    return Text(item.title)
        .font(Font::system(11, FontWeight::semibold))
        .foregroundColor(Color::white(0.55))
        .lineLimit(1)
        .frame(FrameBounds{.maxWidth = 1e9, .alignment = Alignment::leading()})
        .padding(12, 0)
        .frame(std::nullopt, headerHeight, Alignment::bottomLeading())
        .accessibilityAddTraits(AccessibilityTrait::header);
}

ButtonStyle rowStyle()
{
    return [](const ButtonConfiguration& c) {
        return c.label.background(Shape::roundedRectangle(5),
                                  c.isPressed && c.isEnabled ? highlight : Color::clear());
    };
}

} // namespace

StatusMenuPopup::StatusMenuPopup(std::shared_ptr<MenuModel> menu,
                                 std::function<void(const MenuModel::Item&)> choose,
                                 std::function<void()> dismiss, std::function<void()> resized)
    : menu_(std::move(menu)), choose_(std::move(choose)), dismiss_(std::move(dismiss)),
      resized_(std::move(resized))
{
}

// The set holds plain pointers into the old menu, so it is emptied with the change; a new submenu
// at a reused address would otherwise appear expanded. The resize callback is not called here: the
// caller has to refresh the window, as `StatusItem::setMenu` does.
void StatusMenuPopup::setMenu(std::shared_ptr<MenuModel> menu)
{
    menu_ = std::move(menu);
    expanded_.clear();
}

View StatusMenuPopup::view()
{
    // Without a menu the view is 12 points high, just the two edges, which is also what
    // `contentSize` gives.
    if (!menu_)
        return EmptyView().frame(width, 2 * edge);
    return rows(*menu_, 0)
        .padding(EdgeInsets{edge, 0, edge, 0})
        .frame(width, std::nullopt, Alignment::top())
        .background(Shape::roundedRectangle(9), Color::rgb(0.13, 0.14, 0.16, 0.98))
        .preferredColorScheme(ColorScheme::dark)
        .accessibilityIdentifier("status-menu")
        .onKeyPress([this](const KeyEvent& e) { return handleKey(e); });
}

// A header, two actions and a separator give 24 + 24 + 24 + 9, plus 12 for the edges: 93 points.
Size StatusMenuPopup::contentSize() const
{
    return {width, (menu_ ? height(*menu_) : 0) + 2 * edge};
}

double StatusMenuPopup::height(const MenuModel& menu) const
{
    double sum = 0;
    for (const MenuModel::Item& item : menu.items()) {
        sum += itemHeight(item);
        // The recursion goes only through expanded submenus, so one left expanded inside a
        // collapsed parent adds nothing until the parent opens again.
        if (item.submenu && !item.hidden && expanded_.count(item.submenu.get()))
            sum += height(*item.submenu);
    }
    return sum;
}

// Escape is handled before the menu is looked at, so it dismisses the popup even when there is no
// menu. Other keys without the command modifier are reported as unused.
bool StatusMenuPopup::handleKey(const KeyEvent& event) const
{
    if (event.key == Key::escape) {
        dismiss_();
        return true;
    }
    if (!event.modifiers.command || !menu_)
        return false;
    // Enter is looked up as a carriage return, so a row meant for it needs "\r" as its key.
    const std::string key = event.key == Key::enter ? std::string("\r") : event.text;
    if (const MenuModel::Item* item = menu_->itemForKey(key)) {
        choose_(*item);
        return true;
    }
    return false;
}

// An expanded submenu becomes a nested stack right after its parent row. The stacks have no
// spacing, so the height is the plain sum of the rows that `height` adds up.
View StatusMenuPopup::rows(const MenuModel& menu, int depth)
{
    std::vector<View> out;
    for (const MenuModel::Item& item : menu.items()) {
        if (item.hidden)
            continue;
        if (item.view) {
            out.push_back(item.view->make().frame(item.view->size.width, item.view->size.height));
            continue;
        }
        switch (item.kind) {
        case MenuModel::Kind::separator:
            out.push_back(separatorRow());
            continue;
        case MenuModel::Kind::header:
            out.push_back(headerRow(item));
            continue;
        case MenuModel::Kind::action:
            break;
        }
        out.push_back(actionRow(item, depth));
        if (item.submenu && expanded_.count(item.submenu.get()))
            out.push_back(rows(*item.submenu, depth + 1));
    }
    return VStack(HAlign::leading, 0, std::move(out));
}

View StatusMenuPopup::actionRow(const MenuModel::Item& item, int depth)
{
    const Color colour = item.enabled ? text : dimmed;
    std::vector<View> parts{leadingMark(item), Text(item.title).foregroundColor(colour).lineLimit(1),
                            Spacer(8)};
    if (!item.key.empty())
        parts.push_back(Text(menuKeyText(item.key)).font(Font::system(11)).foregroundColor(dimmed));
    if (item.submenu)
        parts.push_back(SymbolImage(expanded_.count(item.submenu.get()) ? "chevron.down" : "chevron.right")
                            .frame(9, 9)
                            .foregroundColor(colour));
    // The indent grows by 14 points a level: 10, 24, 38. Equal minimum and maximum heights hold
    // the row to the 24 points `itemHeight` counts, and the rectangular content shape lets the
    // blank part of the row take clicks too.
    const View label = HStack(VAlign::center, 7, std::move(parts))
                           .padding(EdgeInsets{0, 10.0 + 14.0 * depth, 0, 12})
                           .frame(FrameBounds{.maxWidth = 1e9,
                                              .minHeight = rowHeight,
                                              .maxHeight = rowHeight,
                                              .alignment = Alignment::leading()})
                           .contentShape(Shape::rectangle());
    // The action keeps the item's address, not a copy, so the item must stay in place for as long
    // as the row can be clicked.
    const MenuModel::Item* chosen = &item;
    std::function<void()> action;
    // Clicking a row with a submenu only expands or collapses it and leaves the popup open; such a
    // click never reaches `choose_`.
    if (item.submenu)
        action = [this, sub = item.submenu.get()] { toggle(sub); };
    else
        action = [this, chosen] { choose_(*chosen); };
    return Button(label, std::move(action))
        .buttonStyle(rowStyle())
        .padding(5, 0)
        .disabled(!item.enabled)
        .accessibilityLabel(item.title)
        .accessibilityValue(item.on ? "on" : "");
}

void StatusMenuPopup::toggle(const MenuModel* submenu)
{
    // `erase` returns how many entries it removed, so 0 means the submenu was collapsed and is now
    // added. The callback comes after the change because its receiver reads `contentSize`, which
    // depends on the set.
    if (!expanded_.erase(submenu))
        expanded_.insert(submenu);
    if (resized_)
        resized_();
}

} // namespace kit
