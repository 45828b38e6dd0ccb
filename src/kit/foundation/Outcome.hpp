#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace kit {

/// What a loader hands back: the value, or the reason there is none, in words fit for a log line. It reads
/// like an optional (`if (loaded)`, `*loaded`, `loaded->`), so a caller that only wants the value need not
/// change, while the one that reports the failure has the reason to report.
template <class T> class Outcome {
  public:
    Outcome(T value) : value_(std::move(value)) {}
    static Outcome failure(std::string reason) { return Outcome(std::nullopt, std::move(reason)); }

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    /// Empty when there is a value.
    const std::string& reason() const { return reason_; }
    /// The value as an optional, for code that keeps one.
    std::optional<T> value() && { return std::move(value_); }
    const std::optional<T>& value() const& { return value_; }
    /// The value, or `fallback` for a caller to whom a refusal and an empty value are the same.
    T value_or(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }

  private:
    Outcome(std::nullopt_t, std::string reason) : reason_(std::move(reason))
    {
        if (reason_.empty()) {
            throw std::invalid_argument("an outcome without a value needs a reason");
        }
    }

    std::optional<T> value_;
    std::string reason_;
};

} // namespace kit
