/*
 * Checks how subscriptions live and die, and how a stored value tells its subscribers about
 * changes. Handlers append to a vector, so the vector's final content shows which were called and
 * in what order. A subscription lasts as long as its token, which is why the tests keep each token
 * in a variable.
 */
#include "kit/foundation/Published.hpp"
#include "kit/foundation/Signal.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(Signal, TokensUnsubscribeWhenDestroyedAndMayOutliveTheSignal)
{
    // Declared outside the block so that it is destroyed after the signal.
    kit::Subscription survivor;
    std::vector<std::string> calls;
    {
        kit::Signal<std::string, int> signal;
        auto first = signal.subscribe(
            [&](const std::string& s, int n) { calls.push_back("a" + s + std::to_string(n)); });
        {
            auto second = signal.subscribe([&](const std::string& s, int) { calls.push_back("b" + s); });
            signal.emit("x", 1);
        }
        signal("y", 2);
        survivor = signal.subscribe([&](const std::string&, int) { calls.push_back("c"); });
        // The token of the "b" handler ended with its block, which leaves first and survivor.
        EXPECT_EQ(signal.subscriberCount(), 2u);
        first.reset();
        EXPECT_FALSE(first.isActive());
        signal.emit("z", 3);
    }
    survivor.reset(); // the signal is gone: nothing to do, no crash
    EXPECT_EQ(calls, (std::vector<std::string>{"ax1", "bx", "ay2", "c"}));
}

TEST(Signal, AHandlerRemovedDuringAnEmitIsNotCalledAndOneAddedWaitsForTheNext)
{
    kit::Signal<> signal;
    std::vector<std::string> calls;
    kit::Subscription second;
    kit::Subscription added;
    auto first = signal.subscribe([&] {
        calls.push_back("first");
        // The second handler is next in this very emit, so removing it now must already keep it
        // from being called.
        second.reset();
        if (!added.isActive()) {
            added = signal.subscribe([&] { calls.push_back("added"); });
        }
    });
    second = signal.subscribe([&] { calls.push_back("second"); });
    signal.emit();
    signal.emit();
    // The first emit calls only "first"; the second calls "first" and then "added".
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
}

TEST(Published, NotifiesAfterStoringAndOnlyOnChangeWhenAsked)
{
    kit::Published<int> every(1);
    std::vector<int> seen;
    auto token = every.subscribe([&](const int& value) {
        EXPECT_EQ(every.get(), value); // already stored
        seen.push_back(value);
    });
    every.set(2);
    every = 2;
    // By default a set notifies even when the value stays 2, while subscribing does not deliver
    // the initial 1.
    EXPECT_EQ(seen, (std::vector<int>{2, 2}));

    kit::Published<std::string> changes("a", kit::Published<std::string>::Notify::onlyOnChange);
    std::vector<std::string> sunk;
    auto sink = changes.sink([&](const std::string& value) { sunk.push_back(value); });
    changes.set("a");
    changes.set("b");
    changes.set("b");
    sink.reset();
    changes.set("c");
    EXPECT_EQ(sunk, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(static_cast<const std::string&>(changes), "c");

    // Without an equality operator a change cannot be detected, so the constructor throws when
    // asked for onlyOnChange.
    struct NoEquality {};
    EXPECT_THROW(kit::Published<NoEquality>(NoEquality{}, kit::Published<NoEquality>::Notify::onlyOnChange),
                 std::logic_error);
}

} // namespace
