/*
 * Builds a menu row by row, finds rows by key or title, and writes the menu out as text. The add
 * functions all go through add(), and the searches and the outline descend into submenus by
 * calling themselves on them.
 */
#include "kit/desktop/MenuModel.hpp"

namespace kit {

MenuModel::Item& MenuModel::add(Item item)
{
    // The returned reference holds only until the next row is added, since the vector may move its
    // items.
    items_.push_back(std::move(item));
    return items_.back();
}

MenuModel::Item& MenuModel::addAction(std::string title, std::string key, std::function<void()> perform)
{
    return add(Item{.title = std::move(title), .key = std::move(key), .perform = std::move(perform)});
}

MenuModel::Item& MenuModel::addHeader(std::string title)
{
    return add(Item{.kind = Kind::header, .title = std::move(title), .enabled = false});
}

void MenuModel::addSeparator()
{
    add(Item{.kind = Kind::separator, .enabled = false});
}

const MenuModel::Item* MenuModel::itemForKey(std::string_view key) const
{
    // Rows without a key store an empty one, so an empty search would otherwise match them.
    if (key.empty())
        return nullptr;
    // This menu's own rows first, then the submenus'.
    for (const Item& item : items_)
        if (item.kind == Kind::action && item.enabled && item.key == key && item.perform)
            return &item;
    // A disabled submenu is skipped with all its rows; a hidden one is still searched.
    for (const Item& item : items_) {
        if (item.submenu && item.enabled)
            if (const Item* inner = item.submenu->itemForKey(key))
                return inner;
    }
    return nullptr;
}

const MenuModel::Item* MenuModel::find(std::string_view title) const
{
    for (const Item& item : items_) {
        // Separators are passed over because their empty title would match an empty search. An
        // earlier row's submenu is searched before later rows.
        if (item.kind != Kind::separator && item.title == title)
            return &item;
        if (item.submenu)
            if (const Item* inner = item.submenu->find(title))
                return inner;
    }
    return nullptr;
}

std::string MenuModel::outline() const
{
    std::string out;
    appendOutline(out, 0);
    return out;
}

void MenuModel::appendOutline(std::string& out, int depth) const
{
    for (const Item& item : items_) {
        // Two spaces per level: a checked row "Grid" with key "g", one submenu down, becomes "  ✓
        // Grid <Ctrl+G>".
        out.append(std::size_t(depth) * 2, ' ');
        if (item.kind == Kind::separator) {
            out += "---\n";
            continue;
        }
        if (item.kind == Kind::header)
            out += "# ";
        if (item.hidden)
            out += "(hidden) ";
        if (item.on)
            out += "✓ ";
        out += item.title;
        if (item.view)
            out += " [view]";
        if (!item.key.empty())
            out += " <" + menuKeyText(item.key) + ">";
        // Headers are added disabled, so only action rows get the mark.
        if (item.kind == Kind::action && !item.enabled)
            out += " (disabled)";
        out += '\n';
        if (item.submenu)
            item.submenu->appendOutline(out, depth + 1);
    }
}

std::string menuKeyText(std::string_view key)
{
    if (key.empty())
        return {};
    if (key == "\r")
        return "Ctrl+Return";
    std::string shown(key);
    // Only a single ASCII letter is raised: "q" gives "Ctrl+Q", while "," stays as it is.
    if (shown.size() == 1 && shown[0] >= 'a' && shown[0] <= 'z')
        shown[0] = char(shown[0] - 'a' + 'A');
    return "Ctrl+" + shown;
}

} // namespace kit
