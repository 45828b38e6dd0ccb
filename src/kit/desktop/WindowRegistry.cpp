/*
 * Owns the windows in a vector, in the order they were added, and finds them by walking it from
 * the front. The pointers handed out stay good until remove() gives a window's ownership to its
 * caller and that caller destroys it. Returned lists are copies and do not follow later changes.
 */
#include "kit/desktop/WindowRegistry.hpp"

#include <algorithm>

namespace kit {

Window& WindowRegistry::add(std::unique_ptr<Window> window)
{
    windows_.push_back(std::move(window));
    // Refers to the window itself, not to the vector's slot, so it outlasts later growth.
    return *windows_.back();
}

std::unique_ptr<Window> WindowRegistry::remove(int number)
{
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [number](const auto& w) { return w->number() == number; });
    if (it == windows_.end())
        return nullptr;
    // Moved out first, because erasing a filled slot would destroy the window.
    auto w = std::move(*it);
    windows_.erase(it);
    return w;
}

Window* WindowRegistry::byNumber(int number) const
{
    for (const auto& w : windows_)
        if (w->number() == number)
            return w.get();
    return nullptr;
}

Window* WindowRegistry::byIdentifier(const std::string& identifier) const
{
    for (const auto& w : windows_)
        if (w->identifier() == identifier)
            return w.get();
    return nullptr;
}

std::vector<Window*> WindowRegistry::all() const
{
    std::vector<Window*> out;
    for (const auto& w : windows_)
        out.push_back(w.get());
    return out;
}

std::vector<Window*> WindowRegistry::visible() const
{
    std::vector<Window*> out;
    for (const auto& w : windows_)
        if (w->isVisible())
            out.push_back(w.get());
    return out;
}

std::vector<Window*> WindowRegistry::children(int parentNumber) const
{
    std::vector<Window*> out;
    // An absent parent number equals no integer, so parentless windows do not match, even for 0.
    for (const auto& w : windows_)
        if (w->parentNumber() == parentNumber)
            out.push_back(w.get());
    return out;
}

} // namespace kit
