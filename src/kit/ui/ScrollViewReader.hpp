#pragma once

#include "kit/ui/Animation.hpp"
#include "kit/ui/View.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kit {

class ViewHost;

// Scrolls the scroll views inside a reader to a view by its explicit identity
// (`View::id`). Kept by actions (buttons, key handlers) and used after the build.
class ScrollViewProxy {
  public:
    ScrollViewProxy(ViewHost* host, std::uint64_t readerKey) : host_(host), key_(readerKey) {}
    // False (and nothing moves) when no view inside has that identity.
    bool scrollTo(const std::string& id, std::optional<UnitPoint> anchor = std::nullopt) const;
    // The same, gliding there over `animation` instead of moving in one step; none: in one step.
    bool scrollTo(const std::string& id, std::optional<UnitPoint> anchor,
                  std::optional<Animation> animation) const;

  private:
    ViewHost* host_;
    std::uint64_t key_;
};

View ScrollViewReader(std::function<View(ScrollViewProxy)> content);

} // namespace kit
