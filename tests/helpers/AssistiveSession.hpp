#pragma once

// The desktop's assistive side for programs on a private X server: a private session bus carrying the
// accessibility bus (at-spi2-core's launcher and registry), and the pyatspi script that reads a program
// there as a screen reader does (tests/helpers/sorelle_atspi.py). missing() names what is not
// installed, empty when everything is. Include it after the kit's headers: the bus helper's Qt header
// brings keyword macros that would rewrite them.
#include "helpers/ChildWithOutput.hpp"
#include "helpers/PrivateBusDaemon.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <optional>
#include <string>
#include <vector>
#include "TestPaths.hpp"

namespace sorelle_test {

class AssistiveSession {
  public:
    static constexpr const char* python = "/usr/bin/python3";

    explicit AssistiveSession(const std::string& display)
    {
        if (bus_.address().isEmpty()) {
            missing_ = "dbus-daemon is not installed";
            return;
        }
        const auto busLauncher =
            firstExisting({"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"});
        if (!busLauncher) {
            missing_ = "the AT-SPI bus launcher (at-spi2-core) is not installed";
            return;
        }
        if (!run(python, {"-c", "import pyatspi"}, {}).succeeded()) {
            missing_ = "pyatspi (python3-pyatspi) is not installed";
            return;
        }
        session_ = {"DISPLAY=" + display, "DBUS_SESSION_BUS_ADDRESS=" + bus_.address().toStdString(),
                    "XDG_RUNTIME_DIR=" + runtime_.path().string()};
        launcher_.emplace(*busLauncher, std::vector<std::string>{"--launch-immediately", "--a11y=1"},
                          session_);
    }
    const std::string& missing() const { return missing_; }
    /// The variables that put a program on this session's display and bus.
    const std::vector<std::string>& session() const { return session_; }
    /// The session's variables with Qt's AT-SPI bridge on, and `more`.
    std::vector<std::string> programEnvironment(const std::vector<std::string>& more = {}) const
    {
        std::vector<std::string> variables = session_;
        variables.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        variables.insert(variables.end(), more.begin(), more.end());
        return variables;
    }
    /// The script's `steps` taken on the program of process `pid`.
    Ran script(int pid, const std::vector<std::string>& steps) const
    {
        std::vector<std::string> arguments{
            std::string(SORELLE_SOURCE_DIR) + "/tests/helpers/sorelle_atspi.py", std::to_string(pid)};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        return run(python, arguments, session_);
    }

  private:
    PrivateBusDaemon bus_;
    testing_support::TemporaryFolder runtime_;
    std::optional<ChildWithOutput> launcher_;
    std::vector<std::string> session_;
    std::string missing_;
};

} // namespace sorelle_test
