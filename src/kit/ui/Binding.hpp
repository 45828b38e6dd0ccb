#pragma once

#include <functional>
#include <memory>

namespace kit {

// A two-way reference to a value owned elsewhere.
template <class T> struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    static Binding constant(T v)
    {
        return {[v] { return v; }, [](T) {}};
    }
    // A binding over a value held by a shared box, for tests and previews.
    static Binding box(std::shared_ptr<T> storage)
    {
        return {[storage] { return *storage; }, [storage](T v) { *storage = std::move(v); }};
    }
};

} // namespace kit
