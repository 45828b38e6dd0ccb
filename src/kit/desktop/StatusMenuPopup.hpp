#pragma once

#include "kit/desktop/MenuModel.hpp"

#include <functional>
#include <memory>
#include <set>

namespace kit {

// What the status item's popup window shows: every row of a menu model, view
// rows included, submenus opening in place below their row. Choosing a row
// hands it to `choose`; Esc asks to `dismiss`; Ctrl with a row's key chooses
// that row, hidden ones too.
class StatusMenuPopup {
  public:
    static constexpr double width = 344;

    StatusMenuPopup(std::shared_ptr<MenuModel> menu, std::function<void(const MenuModel::Item&)> choose,
                    std::function<void()> dismiss, std::function<void()> resized);

    void setMenu(std::shared_ptr<MenuModel> menu);
    View view();
    // The window's content size for the rows shown now.
    Size contentSize() const;
    // Esc and Ctrl+key; whether the key was used.
    bool handleKey(const KeyEvent& event) const;

  private:
    View rows(const MenuModel& menu, int depth);
    View actionRow(const MenuModel::Item& item, int depth);
    double height(const MenuModel& menu) const;
    void toggle(const MenuModel* submenu);

    std::shared_ptr<MenuModel> menu_;
    std::function<void(const MenuModel::Item&)> choose_;
    std::function<void()> dismiss_;
    std::function<void()> resized_;
    std::set<const MenuModel*> expanded_;
};

} // namespace kit
