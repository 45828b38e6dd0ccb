#pragma once

#include "kit/desktop/Window.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// Every window the application holds, in order of creation.
class WindowRegistry {
  public:
    Window& add(std::unique_ptr<Window> window);
    std::unique_ptr<Window> remove(int number);
    Window* byNumber(int number) const;
    Window* byIdentifier(const std::string& identifier) const;
    std::vector<Window*> all() const;
    std::vector<Window*> visible() const;
    // The children (sheets, popovers, child panels) of a window.
    std::vector<Window*> children(int parentNumber) const;

  private:
    std::vector<std::unique_ptr<Window>> windows_;
};

} // namespace kit
