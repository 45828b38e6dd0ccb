#pragma once

// Runs a test's Qt event loop until what it waits for has come: a bus peer or a server in another
// process answers when it gets to it, much later on a loaded machine, so the bound only stops a test
// that would otherwise hang.
#include <QCoreApplication>
#include <QTimer>

#include <chrono>

namespace sorelle_test {

template <class Predicate>
bool processUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::minutes(2))
{
    // The loop sleeps until an event comes; the tick wakes it for conditions no event announces (a
    // descriptor closed by a peer) and for the bound.
    QTimer tick;
    tick.start(10);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return done();
}

/// Runs the event loop for `milliseconds`, for a test that checks nothing more arrives.
inline void processFor(int milliseconds)
{
    processUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

} // namespace sorelle_test
