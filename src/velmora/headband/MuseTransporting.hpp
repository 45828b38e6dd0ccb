#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessavin/headband/MuseEventQueue.hpp"

namespace velmora {

// Why a bridge could not be launched. `code` 1: the previous bridge still holds the headband; 2: the path
// is not a program we are willing to run; 3: the system could not start it.
class MuseTransportError : public std::runtime_error {
  public:
    MuseTransportError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    static constexpr const char* domain = "MuseTransport";
    int code() const { return code_; }

  private:
    int code_;
};

// A step the stop schedule had to take with a bridge that did not end when told to quit, for the live
// model's connection log: a machine code and the Chinese text shown with it.
struct MuseReleaseNote {
    std::string code;
    std::string message;

    bool operator==(const MuseReleaseNote&) const = default;
};

// The bridge program as the live headband model sees it: started, spoken to, drained once per tick and
// stopped. Every operation is called on the main thread and returns without waiting on the bridge.
class MuseTransporting {
  public:
    virtual ~MuseTransporting() = default;

    // How the last bridge ended, when it ended by itself; nothing while it runs or when none is recorded.
    virtual std::optional<std::string> exitDescription() = 0;
    virtual bool isRunning() = 0;
    // A bridge told to quit is still running (it may still hold the headband).
    virtual bool isReleasing() = 0;

    // Throws MuseTransportError; does nothing while a bridge runs.
    virtual void launch(const std::string& path) = 0;
    virtual void send(const std::string& command, const std::optional<std::string>& id = std::nullopt,
                      const std::optional<std::string>& preset = std::nullopt) = 0;
    virtual tessavin::MuseDrainedEvents drain() = 0;
    virtual void shutdown() = 0;
    // What the stop schedule did since the last call, oldest first; taken once per tick.
    virtual std::vector<MuseReleaseNote> drainReleaseNotes() { return {}; }
    // Blocks until every bridge this transport stopped has ended, on the stop schedule: the exit path, so
    // a hung bridge never outlives the program still holding the headband.
    virtual void awaitRelease() {}
};

} // namespace velmora
