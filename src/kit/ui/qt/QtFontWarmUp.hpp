#pragma once

#include <functional>
#include <thread>

namespace kit::qt {

// The fonts' first use, made on a thread of its own while the program starts. The toolkit keeps the font
// configuration's fallback lists for the whole process, and working them out for the kit's faces is the
// costliest part of a first layout: done here, the window's first paint finds them ready. The faces
// themselves are kept per thread: `useHere` opens the main thread's own. Needs the GUI application object.
class QtFontWarmUp {
  public:
    // Starts at once; `done` runs on the warm-up's thread when it has used every face.
    explicit QtFontWarmUp(std::function<void()> done = {});
    // Waits for the warm-up: nothing of it runs once its owner, and after it the application object, go.
    ~QtFontWarmUp();
    // Waits for the warm-up, then opens the same faces on the calling thread, which keeps its own: done
    // before the event loop runs, the first layout of a window opens none in the middle of a turn.
    void useHere();
    QtFontWarmUp(const QtFontWarmUp&) = delete;
    QtFontWarmUp& operator=(const QtFontWarmUp&) = delete;

  private:
    std::thread worker_;
};

} // namespace kit::qt
