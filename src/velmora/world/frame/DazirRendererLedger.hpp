#pragma once

namespace kit {
class Device;
}

namespace velmora {

// The shared GPU set's count of live renderers per device: a set is released only while no renderer on
// its device lives. A renderer reports once when it has been made and once when it ends, never for a
// creation that failed.
class DazirRendererLedger {
  public:
    virtual ~DazirRendererLedger() = default;
    virtual void rendererStarted(const kit::Device& device) = 0;
    virtual void rendererEnded(const kit::Device& device) = 0;
};

} // namespace velmora
