#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/Environment.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewHost.hpp"

#include <concepts>
#include <functional>
#include <string>

namespace kit {

// A handle to a piece of local view state. It lives in the host, keyed by the
// view's identity and the state's name, so it survives rebuilds of the tree.
template <class T> class State {
  public:
    State(ViewHost* host, std::uint64_t key) : host_(host), key_(key) {}
    T get() const
    {
        return host_->stateSlot<T>(key_, [] { return T{}; });
    }
    void set(T v) const
    {
        T& slot = host_->stateSlot<T>(key_, [] { return T{}; });
        if constexpr (std::equality_comparable<T>) {
            if (slot == v)
                return;
        }
        slot = std::move(v);
        host_->stateChanged(key_);
    }
    Binding<T> binding() const
    {
        auto self = *this;
        return {[self] { return self.get(); }, [self](T v) { self.set(std::move(v)); }};
    }
    std::uint64_t key() const { return key_; }

  private:
    ViewHost* host_;
    std::uint64_t key_;
};

// What a component's body sees while it is built.
class ViewContext {
  public:
    ViewContext(ViewHost& host, std::uint64_t key, const EnvironmentValues& env)
        : host_(host), key_(key), env_(env)
    {
    }

    template <class T> State<T> state(const std::string& name, T initial)
    {
        const std::uint64_t k = hashCombine(key_, hashString(name));
        host_.stateSlot<T>(k, [&initial] { return initial; });
        host_.claimState(k, key_);
        if (auto a = host_.animationForState(k))
            animation = a;
        return State<T>(&host_, k);
    }
    const EnvironmentValues& environment() const { return env_; }
    ViewHost& host() { return host_; }
    // The component's identity in its host, stable from one build to the next.
    std::uint64_t key() const { return key_; }
    // The animation a state change read by this body was made with, if any.
    std::optional<Animation> animation;

  private:
    ViewHost& host_;
    std::uint64_t key_;
    const EnvironmentValues& env_;
};

// A view with a body built from its local state and the environment.
View Component(std::string name, std::function<View(ViewContext&)> body);

} // namespace kit
