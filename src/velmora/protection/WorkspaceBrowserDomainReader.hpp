#pragma once

#include "velmora/protection/BrowserDomainReader.hpp"

namespace kit {
class Workspace;
}

namespace velmora {

/// The browser reader on Linux, where no interface lets one program read another's tab: a browser without
/// a window is `notRunning`, one with a window `unavailable` (as a refused permission is treated), and no
/// host is ever read. Nothing is scripted and nothing is read from the browser's files.
class WorkspaceBrowserDomainReader final : public BrowserDomainReader {
  public:
    explicit WorkspaceBrowserDomainReader(const kit::Workspace& workspace) : workspace_(workspace) {}

    BrowserPermissionState permission(const std::string& identifier, bool prompt) override;
    Reading activeHost(const std::string& identifier) override;

  private:
    bool hasWindow(const std::string& identifier) const;

    const kit::Workspace& workspace_;
};

} // namespace velmora
