#pragma once

#include <future>
#include <memory>

class QWidget;

namespace kit::qt {

// A window's backing store made ready before its first paint. The store's memory is fresh when the window
// first shows (a window-sized store is over a thousand pages), and its first paint touches every page of it:
// on some machines each first touch is costly, tens of milliseconds of the main thread for the whole store,
// right as the window appears. Here the store gets its memory before the window shows, and a worker brings
// every page in without writing anything, so the paint finds them in place.
//
// The worker reads the store's pages, so it must be done with them before the main thread may let the store
// go (a paint at a new size replaces it, a destroyed window frees it): whatever the window is sent that may
// lead there first stops the worker, waiting at most for the few pages it is at.
class QtBackingStoreReady {
  public:
    QtBackingStoreReady();
    // Stops the worker, if it still runs, and waits for it.
    ~QtBackingStoreReady();
    QtBackingStoreReady(const QtBackingStoreReady&) = delete;
    QtBackingStoreReady& operator=(const QtBackingStoreReady&) = delete;

    // Sizes `window`'s backing store to the window, as its first paint would, and starts the worker. A
    // window not yet on screen is made native for it; anything but a top-level window is left alone.
    void prepare(QWidget& window);
    // Waits until the worker is done with the pages it was given.
    void wait();

  private:
    struct Worker;
    class Watch;
    // Stops the worker between two of its batches and forgets the window.
    void stop();

    std::unique_ptr<Watch> watch_;
    std::future<void> faulting_;
};

} // namespace kit::qt
