#pragma once

#include "kit/foundation/Published.hpp"
#include "kit/foundation/Signal.hpp"

#include <functional>
#include <utility>

namespace velmora {

/// One published value of the application model. Every assignment first announces the change on the
/// model-wide will-change signal (views re-evaluate), stores the value, notifies the value's own
/// subscribers, then runs the value's reaction, also when the value did not change.
template <class T> class ModelValue {
  public:
    ModelValue(kit::Signal<>& willChange, T initial) : willChange_(willChange), value_(std::move(initial)) {}
    ModelValue(const ModelValue&) = delete;
    ModelValue& operator=(const ModelValue&) = delete;

    const T& get() const { return value_.get(); }
    operator const T&() const { return value_.get(); }

    void set(T value)
    {
        if (reactionWithPrevious_) {
            T previous = value_.get();
            store(std::move(value));
            reactionWithPrevious_(previous);
        } else {
            store(std::move(value));
        }
        if (reaction_) {
            reaction_();
        }
    }
    ModelValue& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }
    /// Stores without the reaction (a launch read that the model applies itself).
    void setWithoutReaction(T value) { store(std::move(value)); }

    [[nodiscard]] kit::Subscription subscribe(std::function<void(const T&)> handler)
    {
        return value_.subscribe(std::move(handler));
    }

    /// Installed once by the model.
    void react(std::function<void()> reaction) { reaction_ = std::move(reaction); }
    void reactWithPrevious(std::function<void(const T& previous)> reaction)
    {
        reactionWithPrevious_ = std::move(reaction);
    }

  private:
    void store(T value)
    {
        willChange_.emit();
        value_.set(std::move(value));
    }

    kit::Signal<>& willChange_;
    kit::Published<T> value_;
    std::function<void()> reaction_;
    std::function<void(const T&)> reactionWithPrevious_;
};

} // namespace velmora
