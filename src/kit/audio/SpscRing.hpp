#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace kit {

/// A bounded single-producer, single-consumer queue without locks or allocation, for passing small values
/// between the main thread and the audio render thread. Pushes may be held back and published together, so
/// the consumer sees a group of values at once or not at all.
template <typename T, std::size_t Capacity> class SpscRing {
    static_assert((Capacity & (Capacity - 1)) == 0,
                  "the capacity is a power of two so positions wrap by mask");

  public:
    /// Adds a value; false when full. With `publishNow` false, the consumer sees it only after `publish()`.
    bool push(const T& value, bool publishNow = true)
    {
        const std::size_t readAt = read_.load(std::memory_order_acquire);
        if (pendingWrite_ - readAt >= Capacity) {
            return false;
        }
        slots_[pendingWrite_ & (Capacity - 1)] = value;
        ++pendingWrite_;
        if (publishNow) {
            publish();
        }
        return true;
    }

    void publish() { write_.store(pendingWrite_, std::memory_order_release); }

    /// Takes the oldest published value; false when there is none.
    bool pop(T& value)
    {
        const std::size_t readAt = read_.load(std::memory_order_relaxed);
        if (readAt == write_.load(std::memory_order_acquire)) {
            return false;
        }
        value = slots_[readAt & (Capacity - 1)];
        read_.store(readAt + 1, std::memory_order_release);
        return true;
    }

    bool empty() const
    {
        return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
    }

  private:
    std::array<T, Capacity> slots_{};
    std::atomic<std::size_t> read_{0};
    std::atomic<std::size_t> write_{0};
    std::size_t pendingWrite_ = 0; // the producer's own
};

} // namespace kit
