/*
 * Half a second of headband data makes one round trip here: AthenaStream fills a vector,
 * Bench::tick advances the clock, parks the vector in the transport and ticks the model, which can
 * collect it through drain(). Wall time and uptime come from one manual clock, so a single advance
 * moves both. Call connectAthena() before streaming, and keep one AthenaStream for the whole run,
 * because its sequence numbers continue from batch to batch.
 */
#pragma once

// A live headband model on a manual clock with a bridge stand-in that hands over whatever the benchmark
// queued, and half-second batches of every Athena stream: shared by the benchmarks that tick the live model.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HeadbandBenchEvents.hpp"
#include "support/doubles/ManualClock.hpp"
#include "kit/foundation/Clock.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"

namespace headband_bench {

// A bridge that always runs and hands over whatever the benchmark queued for the tick.
class QueuedTransport final : public velmora::MuseTransporting {
  public:
    // Replaced at every Bench::tick, so a batch that was not drained is lost, not joined to the
    // following one.
    std::vector<RuriRirideEvent> next;
    std::optional<std::string> exitDescription() override { return std::nullopt; }
    bool isRunning() override { return running_; }
    bool isReleasing() override { return false; }
    void launch(const std::string&) override { running_ = true; }
    void send(const std::string&, const std::optional<std::string>&,
              const std::optional<std::string>&) override
    {
    }
    tessavin::MuseDrainedEvents drain() override { return {std::move(next), std::nullopt}; }
    void shutdown() override { running_ = false; }

  private:
    // launch() sets this whatever its argument and shutdown() clears it; no process is started.
    bool running_ = false;
};

struct Bench {
    std::filesystem::path folder;
    std::shared_ptr<kit::ManualClock> clock =
        std::make_shared<kit::ManualClock>(kit::Date{800'000'000}, 1000);
    // Not owned: the model holds the transport, so this pointer is good only while the model
    // lives.
    QueuedTransport* transport = nullptr;
    std::unique_ptr<velmora::HeadbandLiveModel> model;

    Bench()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a named, writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "sorelle-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        auto owned = std::make_unique<QueuedTransport>();
        // Taken before the move below, which leaves `owned` null.
        transport = owned.get();
        velmora::HeadbandLiveEnvironment environment;
        environment.dataDirectory = folder / "data";
        environment.defaults = std::make_shared<kit::Defaults>("bench", folder / "prefs");
        environment.processEnvironment =
            kit::Environment(kit::Environment::Variables{{"VELMORA_MUSE_BRIDGE", "/usr/bin/true"}});
        environment.wallClock = clock;
        model = std::make_unique<velmora::HeadbandLiveModel>(std::move(owned), clock, std::move(environment));
    }
    ~Bench()
    {
        // The model goes first because its data and preferences lie in the folder; left to the
        // member destructors, it would outlive the files.
        model.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void tick(std::vector<RuriRirideEvent> events)
    {
        // The clock moves before the model looks, so a batch filled beforehand must be stamped for
        // uptime() + 0.5.
        clock->advance(0.5);
        transport->next = std::move(events);
        model->tick(clock->uptime());
    }

    // Takes two ticks, one second of clock time. The device list has to be delivered first, since
    // connect() is given the front of devices(), which must not be empty.
    void connectAthena()
    {
        model->scan();
        RuriRirideEvent devices("devices");
        devices.devices = std::vector<tessavin::MuseDevice>{{"A1", "Muse-0A1F", -60, std::nullopt}};
        tick({devices});
        model->connect(model->devices().front());
        RuriRirideEvent connected("status");
        connected.state = "connected";
        tick({connected, headband_bench::athenaInfo()});
    }
};

// Half a second of every stream, arriving during the half second before `now`.
class AthenaStream {
  public:
    // Appends 128 + 26 + 26 + 32 samples and two quality events, 214 in all, without clearing
    // `out`.
    void fill(std::vector<RuriRirideEvent>& out, double now)
    {
        const double from = now - 0.5;
        add(out, athena_.eeg, eegSequence_, 256, 128, from);
        add(out, athena_.accel, motionSequence_, 52, 26, from);
        // Accelerometer and gyroscope share their numbers: the first takes 0 to 25, the step back
        // lets the second take 0 to 25 too, and the next batch starts at 26.
        motionSequence_ -= 26;
        add(out, athena_.gyro, motionSequence_, 52, 26, from);
        add(out, athena_.optical, opticalSequence_, 64, 32, from);
        athena_.hsi.receivedUptime = now - 0.01;
        athena_.isGood.receivedUptime = now - 0.01;
        out.push_back(athena_.hsi);
        out.push_back(athena_.isGood);
    }

  private:
    void add(std::vector<RuriRirideEvent>& out, RuriRirideEvent& event, std::uint64_t& sequence, double rate,
             int count, double from)
    {
        for (int index = 0; index < count; ++index) {
            // The first sample falls on `from` and the last one step before `now`: EEG sample 127
            // is at from + 0.496, so successive batches do not overlap.
            place(event, sequence, from + index / rate);
            (*event.values)[0] = 10.0 * std::sin(static_cast<double>(sequence) * 0.245);
            ++sequence;
            out.push_back(event);
        }
    }

    headband_bench::AthenaEvents athena_;
    std::uint64_t eegSequence_ = 0;
    std::uint64_t motionSequence_ = 0;
    std::uint64_t opticalSequence_ = 0;
};

} // namespace headband_bench
