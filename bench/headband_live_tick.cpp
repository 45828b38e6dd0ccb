// The live headband model's half-second tick. Working: a connected Muse S Athena with every stream flowing,
// so each tick drains, dispatches and analyses half a second of EEG (128 samples), motion (2 × 26), optics
// (32) and SDK quality, then ticks the pipeline, the eye estimate and the expiry. Idle: a model with nothing
// connected, which must return right after the drain. Reported: time per tick (median of five runs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "HeadbandBenchEvents.hpp"
#include "kit/foundation/Clock.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"

namespace {

using headband_bench::place;
using tessavin::RuriRirideEvent;

// A bridge that always runs and hands over whatever the benchmark queued for the tick.
class QueuedTransport final : public velmora::MuseTransporting {
  public:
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
    bool running_ = false;
};

struct Bench {
    std::filesystem::path folder;
    std::shared_ptr<kit::ManualClock> clock =
        std::make_shared<kit::ManualClock>(kit::Date{800'000'000}, 1000);
    QueuedTransport* transport = nullptr;
    std::unique_ptr<velmora::HeadbandLiveModel> model;

    Bench()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sorelle-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        auto owned = std::make_unique<QueuedTransport>();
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
        model.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void tick(std::vector<RuriRirideEvent> events)
    {
        clock->advance(0.5);
        transport->next = std::move(events);
        model->tick(clock->uptime());
    }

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
    void fill(std::vector<RuriRirideEvent>& out, double now)
    {
        const double from = now - 0.5;
        add(out, athena_.eeg, eegSequence_, 256, 128, from);
        add(out, athena_.accel, motionSequence_, 52, 26, from);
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

void WorkingTick(benchmark::State& state)
{
    Bench bench;
    bench.connectAthena();
    AthenaStream stream;
    std::vector<RuriRirideEvent> events;
    for (int warm = 0; warm < 20; ++warm) {
        events.clear();
        stream.fill(events, bench.clock->uptime() + 0.5);
        bench.tick(std::move(events));
    }
    for (auto _ : state) {
        state.PauseTiming();
        events.clear();
        stream.fill(events, bench.clock->uptime() + 0.5);
        state.ResumeTiming();
        bench.tick(std::move(events));
    }
    state.counters["eegSamples"] = static_cast<double>(bench.model->counts().at("eeg"));
}

void IdleTick(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        bench.tick({});
    }
    state.counters["revision"] = static_cast<double>(bench.model->revision());
}

} // namespace

BENCHMARK(WorkingTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(IdleTick)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
