#pragma once

// A private dbus-daemon for the length of a test: a session bus no one else uses, at address().
// address() is empty when dbus-daemon cannot be started.
#include "helpers/ChildWithOutput.hpp"

#include <QString>

namespace sorelle_test {

class PrivateBusDaemon {
  public:
    PrivateBusDaemon()
        : daemon_("dbus-daemon", {"--session", "--print-address=1", "--nofork"}),
          address_(QString::fromStdString(daemon_.readLine()))
    {
    }
    const QString& address() const { return address_; }

  private:
    ChildWithOutput daemon_;
    QString address_;
};

} // namespace sorelle_test
