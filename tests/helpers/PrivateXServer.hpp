#pragma once

// An Xvfb server of the test's own on a display number it picks itself (-displayfd). display() is empty
// when Xvfb is missing.
#include "helpers/ChildWithOutput.hpp"

#include <cstdlib>
#include <string>

namespace sorelle_test {

class PrivateXServer {
  public:
    // `screen` is the screen's width x height x depth.
    explicit PrivateXServer(const std::string& screen = "1280x800x24")
        : server_("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"})
    {
        const std::string number = server_.readLine();
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    const std::string& display() const { return display_; }

    // The sanitizer options for a program that connects to this server: libxkbcommon copies keymap names
    // with a bounded strndup over buffers without a terminator, which strict string checks report although
    // the read stays in bounds. Everything else the caller's options ask for stays on.
    static std::string clientSanitizerOptions()
    {
        const char* inherited = std::getenv("ASAN_OPTIONS");
        return "ASAN_OPTIONS=" + std::string(inherited ? inherited : "") + ":strict_string_checks=0";
    }

  private:
    ChildWithOutput server_;
    std::string display_;
};

} // namespace sorelle_test
