#pragma once

#include <memory>

namespace kit::qt {

// Whether the display server has done what this process sent it, asked without waiting. The toolkit's
// backing store waits for the server (a round trip) before it paints again over what it last sent, so a
// paint that starts while the server is still busy with the last picture (its first copy of a new
// window's shared memory costs it tens of milliseconds) stalls the main thread for that long. Windows ask
// here first and leave their paint for a later turn until the server has caught up.
class QtDisplayCatchUp {
  public:
    virtual ~QtDisplayCatchUp() = default;

    // The process's own: the X server's where the application runs on one, none elsewhere (nothing to
    // wait for). A test may put another in its place; an empty one brings the process's own back.
    static QtDisplayCatchUp* shared();
    static void use(std::shared_ptr<QtDisplayCatchUp> other);

    // A picture was sent: from now until the server answers, it has not caught up.
    virtual void sent() = 0;
    // Whether the server has answered since the last `sent`; true before any.
    virtual bool caughtUp() = 0;
};

} // namespace kit::qt
