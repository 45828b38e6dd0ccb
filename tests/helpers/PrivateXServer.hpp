#pragma once

// An Xvfb server of the test's own on a display number it picks itself (-displayfd). display() is empty
// when Xvfb is missing.
#include "helpers/ChildWithOutput.hpp"

#include <string>

namespace sorelle_test {

class PrivateXServer {
  public:
    PrivateXServer() : server_("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"})
    {
        const std::string number = server_.readLine();
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    const std::string& display() const { return display_; }

  private:
    ChildWithOutput server_;
    std::string display_;
};

} // namespace sorelle_test
