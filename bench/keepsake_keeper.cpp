// The keepsake core's figures: choosing a library item for a sentence (the shipped library), loading and
// saving an index of 5,500 keepsakes (about fifteen years of one round a day), the world's scene of those
// 5,500 records, and the controller's look at a three-year record that holds no fresh round (the model's
// every change calls it).
#include "tessavin/keepsake/KeepsakeLibrarySource.hpp"
#include "tessavin/keepsake/KeepsakeStore.hpp"

#include "ThreeYearModel.hpp"
#include "kit/foundation/Resources.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace tessavin;

constexpr int indexRecords = 5500;

// The static is built on the first call, and later calls hand back the same object, so the
// resource is read once per process. If the lambda throws, the static stays unset and the next
// call tries again.
const KeepsakeLibrary& shippedLibrary()
{
    static const KeepsakeLibrary library = [] {
        auto source = KeepsakeLibrarySource::fromResources(kit::Resources::main());
        if (!source) {
            throw std::runtime_error("the keepsake library resource is missing");
        }
        // Returned by value into the static, because source is local to the lambda.
        return source->library;
    }();
    return library;
}

// Both users step through this list modulo its size, so sentences can be added freely, but the
// list must never be empty.
const std::vector<std::string> sentences{
    "Finish the quarterly report and send it to the team",
    "读完这本书的第三章",
    "Fix the login bug before the release",
    "给妈妈写一封信",
    "walk to the park and back",
    "Sort out the taxes and the invoices for March",
    "整理房间，然后做晚饭",
    "Practice piano for half an hour without stopping",
};

KeepsakeIndex bigIndex()
{
    std::vector<KeepsakeRecord> records;
    records.reserve(indexRecords);
    for (int i = 0; i < indexRecords; ++i) {
        KeepsakeRecord record;
        // Both words come from i alone, so each run builds the same ids. Record 0 gets 0x5eed0000
        // and 0xfeed; the i + 1 keeps the second word from being zero there.
        record.id =
            kit::UUID::fromRandomWords(0x5eed0000ULL + static_cast<std::uint64_t>(i), 0xfeedULL * (i + 1));
        record.dayKey = "2025-03-01";
        // One record a day: record 1 is dated 700,086,400 and the last, 5499, lies 475,113,600
        // seconds after the first.
        record.createdAt = kit::Date{700'000'000.0 + 86400.0 * i};
        record.sentence = sentences[static_cast<std::size_t>(i) % sentences.size()];
        // Language cycles by three and sentence by eight, independently, so a pairing comes back
        // after 24 records.
        record.lang = i % 3 == 1 ? "zh" : "en";
        record.source = KeepsakeSource::tripoLibrary;
        record.state = KeepsakeState::ready;
        record.libraryID = "book";
        record.fallbackReason = "not-configured";
        // Derived from the id, so the id has to be set first.
        record.modelFile = KeepsakeStore::modelFileName(record.id);
        record.presentedAt = record.createdAt.addingTimeInterval(60);
        record.ordinal = i;
        records.push_back(std::move(record));
    }
    return KeepsakeIndex(kit::Date{699'000'000.0}, std::move(records));
}

fs::path scratchFolder()
{
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
    // Afterwards it holds the real folder name, which is what gets returned; the caller removes
    // the folder.
    std::string pattern = (fs::temp_directory_path() / "sorelle-bench-keepsake-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

void SelectPerSentence(benchmark::State& state)
{
    // Fetched before the loop so that reading the library is not timed.
    const KeepsakeLibrary& library = shippedLibrary();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(library.select(sentences[next]));
        // Stepping through the sentences spreads the figure over short and long, English and
        // Chinese input instead of timing one repeated choice.
        next = (next + 1) % sentences.size();
    }
}
BENCHMARK(SelectPerSentence);

void LoadIndexOf5500(benchmark::State& state)
{
    const fs::path folder = scratchFolder();
    const KeepsakeStore store(folder);
    // Building and saving the index happen once, untimed; the loop then loads that same saved
    // index on every pass.
    store.save(bigIndex());
    for (auto _ : state) {
        KeepsakeStore::Loaded loaded = store.load(kit::Date{800'000'000.0});
        // A load that came back with fewer records would look fast, so it is reported as an error
        // instead of a time.
        if (loaded.index.records.size() != indexRecords) {
            state.SkipWithError("the index did not load");
        }
        benchmark::DoNotOptimize(loaded);
    }
    fs::remove_all(folder);
}
BENCHMARK(LoadIndexOf5500)->Unit(benchmark::kMillisecond);

void SaveIndexOf5500(benchmark::State& state)
{
    const fs::path folder = scratchFolder();
    const KeepsakeStore store(folder);
    // Built ahead of the loop, so only the saving is timed. Every pass saves the same index to the
    // same folder.
    const KeepsakeIndex index = bigIndex();
    for (auto _ : state) {
        store.save(index);
    }
    fs::remove_all(folder);
}
BENCHMARK(SaveIndexOf5500)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

void SceneOf5500(benchmark::State& state)
{
    const KeepsakeIndex index = bigIndex();
    // Passed along as a path only; this benchmark never creates the folder.
    const fs::path folder = "/tmp/keepsakes";
    for (auto _ : state) {
        const KeepsakeScene scene = velmora::AppKeepsakeController::scene(index.records, folder);
        // Each record must yield one item, or the time would cover less work than the name
        // promises.
        if (scene.items.size() != indexRecords) {
            state.SkipWithError("not every record reached the scene");
        }
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(SceneOf5500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A keeper that holds the big index and takes whatever it is handed without work of its own.
struct StillKeeper final : velmora::AppKeepsakeController::Keeper {
    KeepsakeIndex index = bigIndex();
    int syncs = 0;
    // Returns by value, so each call copies all 5,500 records, and any call made inside a timed
    // loop pays for that copy.
    KeepsakeIndex current() override { return index; }
    bool indexSaved() override { return true; }
    void sync(const std::vector<KeepsakeRound>&, const KeepsakeMode&) override { ++syncs; }
    void markPresented(const kit::UUID&) override {}
};

void ObserveThreeYearsWithNoFreshRound(benchmark::State& state)
{
    bench_records::Folder records;
    const auto model = records.launch();
    const SessionSnapshot snapshot = model->snapshot.get();
    auto keeper = std::make_shared<StillKeeper>();
    velmora::AppKeepsakeController::Services services;
    services.defaults = records.defaults;
    // An empty set of variables keeps the machine's own environment out of the figure.
    services.environment = kit::Environment(kit::Environment::Variables{});
    // The configuration is ignored and the same keeper is handed out each time, so the syncs read
    // below are those of the keeper the controller was given.
    services.makeKeeper = [keeper](KeepsakeKeeper::Configuration) { return keeper; };
    // Both executors run the job at once on the calling thread, so whatever observe hands to them
    // is finished, and timed, before it returns.
    services.background = [](std::function<void()> job) { job(); };
    services.toMain = [](std::function<void()> job) { job(); };
    const auto controller = velmora::AppKeepsakeController::make(std::move(services));
    controller->start(records.path / "data", true, snapshot);
    // One look before the baseline is taken, so any hand-over caused by starting up is not counted
    // against the loop.
    controller->observe(snapshot, false);
    const int before = keeper->syncs;
    for (auto _ : state) {
        controller->observe(snapshot, false);
    }
    // A total over all iterations, not a share per iteration: zero means that no pass reached
    // sync.
    state.counters["handedToKeeper"] = double(keeper->syncs - before);
}
BENCHMARK(ObserveThreeYearsWithNoFreshRound)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
