#pragma once

#include "kit/foundation/Signal.hpp"

#include <concepts>
#include <stdexcept>
#include <utility>

namespace kit {

// A value that tells its subscribers when it is set.
// Not synchronised: read and set it on one thread (the main thread for model state).
template <class T> class Published {
  public:
    enum class Notify {
        onEverySet,   // every set notifies, also with an equal value
        onlyOnChange, // a set with an equal value does nothing (needs ==)
    };

    explicit Published(T initial = T{}, Notify notify = Notify::onEverySet)
        : value_(std::move(initial)), notify_(notify)
    {
        if constexpr (!std::equality_comparable<T>) {
            // Without == no change can be detected; refuse rather than notify on every set unasked.
            if (notify == Notify::onlyOnChange) {
                throw std::logic_error("Published: onlyOnChange needs a type with ==");
            }
        }
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }

    // Stores the value, then notifies with it (subscribers read the new value, also through get()).
    void set(T value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (notify_ == Notify::onlyOnChange && value == value_) {
                return;
            }
        }
        value_ = std::move(value);
        changed_.emit(value_);
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    // Called after each notifying set.
    [[nodiscard]] Subscription subscribe(std::function<void(const T&)> handler)
    {
        return changed_.subscribe(std::move(handler));
    }
    // Called at once with the current value, then after each notifying set.
    [[nodiscard]] Subscription sink(std::function<void(const T&)> handler)
    {
        handler(value_);
        return changed_.subscribe(std::move(handler));
    }

  private:
    T value_;
    Notify notify_;
    Signal<T> changed_;
};

} // namespace kit
