#pragma once

// A private dbus-daemon for the length of a test: a session bus no one else uses, at address().
// address() is empty when dbus-daemon cannot be started.
#include <QString>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sorelle_test {

class PrivateBusDaemon {
  public:
    PrivateBusDaemon()
    {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char program[] = "dbus-daemon";
        char session[] = "--session";
        char print[] = "--print-address=1";
        char nofork[] = "--nofork";
        char* argv[] = {program, session, print, nofork, nullptr};
        if (posix_spawnp(&pid_, program, &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char byte = 0;
        while (pid_ > 0 && ::read(out[0], &byte, 1) == 1 && byte != '\n') {
            line.push_back(byte);
        }
        ::close(out[0]);
        address_ = QString::fromStdString(line);
    }
    PrivateBusDaemon(const PrivateBusDaemon&) = delete;
    PrivateBusDaemon& operator=(const PrivateBusDaemon&) = delete;
    ~PrivateBusDaemon()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const QString& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    QString address_;
};

} // namespace sorelle_test
