#include "kit/desktop/qt/QtDisplayCatchUp.hpp"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h> // xcb_poll_for_reply

#include <cstdlib>

namespace kit::qt {
namespace {

// A round trip queued behind the last picture: its answer means the server got through everything
// before it. Only the newest is kept; an older one still outstanding is let go.
class XcbCatchUp final : public QtDisplayCatchUp {
  public:
    explicit XcbCatchUp(xcb_connection_t* connection) : connection_(connection) {}
    ~XcbCatchUp() override { forget(); }

    void sent() override
    {
        forget();
        pending_ = xcb_get_input_focus(connection_).sequence;
        outstanding_ = true;
    }
    bool caughtUp() override
    {
        if (!outstanding_) {
            return true;
        }
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // A lost connection answers too (with nothing): there is no server left to wait for.
        if (xcb_connection_has_error(connection_) == 0 &&
            xcb_poll_for_reply(connection_, pending_, &reply, &error) == 0) {
            return false;
        }
        std::free(reply);
        std::free(error);
        outstanding_ = false;
        return true;
    }

  private:
    void forget()
    {
        if (outstanding_) {
            xcb_discard_reply(connection_, pending_);
            outstanding_ = false;
        }
    }
    xcb_connection_t* connection_;
    unsigned int pending_ = 0;
    bool outstanding_ = false;
};

std::shared_ptr<QtDisplayCatchUp>& chosen()
{
    static std::shared_ptr<QtDisplayCatchUp> held;
    return held;
}

} // namespace

QtDisplayCatchUp* QtDisplayCatchUp::shared()
{
    if (const std::shared_ptr<QtDisplayCatchUp>& other = chosen()) {
        return other.get();
    }
    // Kept per connection: an application made again (as tests do) talks over a new one.
    static xcb_connection_t* ownConnection = nullptr;
    static std::unique_ptr<XcbCatchUp> own;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return nullptr;
    }
    if (connection != ownConnection) {
        own.reset();
        own = std::make_unique<XcbCatchUp>(connection);
        ownConnection = connection;
    }
    return own.get();
}

void QtDisplayCatchUp::use(std::shared_ptr<QtDisplayCatchUp> other)
{
    chosen() = std::move(other);
}

} // namespace kit::qt
