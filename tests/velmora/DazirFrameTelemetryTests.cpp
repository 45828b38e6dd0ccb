/*
 * Tests the frame recorder by feeding it made-up times instead of rendering. A frame is opened
 * with begin, then filled by id through acquiredDrawable, world, finish, presented and complete,
 * and the result is read from a snapshot or from the written document. Writes run apart from the
 * calling thread, so the tests call flush before they look at what was written. Most tests pass in
 * a writer of their own to count, delay or fail the output; the document test lets the recorder
 * write a real file.
 */
#include "velmora/world/frame/DazirFrameTelemetry.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <fstream>
#include <future>
#include <limits>
#include <unistd.h>

namespace {

using velmora::DazirFrameTelemetry;
using Telemetry = DazirFrameTelemetry;

// Collects the written documents instead of touching the disk.
struct Written {
    std::mutex mutex;
    std::vector<std::string> documents;
    // The writer keeps a pointer to this object, so a Written must outlive its recorder. The tests
    // declare it first, which destroys it last. The mutex is needed because the recorder may call
    // the writer from another thread.
    Telemetry::DocumentWriter writer()
    {
        return [this](const std::filesystem::path&, const std::string& bytes) {
            std::lock_guard lock(mutex);
            documents.push_back(bytes);
            return true;
        };
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return documents.size();
    }
};

// Opens a frame at the given second and returns its id, which the later callbacks need. Ids count
// up from 1 within a recorder.
std::int64_t beginAt(Telemetry& t, double at)
{
    Telemetry::FrameStart start;
    start.startedAt = at;
    start.expectedFPS = 60;
    start.width = 1360;
    start.height = 860;
    return t.begin(start);
}

TEST(DazirFrameTelemetry, EnvironmentDecidesWhetherThereIsARecorder)
{
    auto with = [](std::map<std::string, std::string> values) {
        // The map is captured by value, so the lookup has its own copy. A missing name gives
        // nullopt and a name set to "" gives an empty string; the first two checks show that both
        // mean no recorder.
        return Telemetry::fromEnvironment([values](const std::string& name) -> std::optional<std::string> {
            auto found = values.find(name);
            return found == values.end() ? std::nullopt : std::optional(found->second);
        });
    };
    EXPECT_EQ(with({}), nullptr);
    EXPECT_EQ(with({{"VELMORA_FRAME_TELEMETRY_PATH", ""}}), nullptr);
    auto on = with({{"VELMORA_FRAME_TELEMETRY_PATH", "/tmp/t.json"}});
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->observesPresentations());
    EXPECT_EQ(on->url(), "/tmp/t.json");
    // Of the values tried, "0" turns presentation observation off, while "no" and an unset
    // variable leave it on.
    EXPECT_FALSE(
        with({{"VELMORA_FRAME_TELEMETRY_PATH", "/tmp/t.json"}, {"VELMORA_FRAME_PRESENTATION_TELEMETRY", "0"}})
            ->observesPresentations());
    EXPECT_TRUE(with({{"VELMORA_FRAME_TELEMETRY_PATH", "/tmp/t.json"},
                      {"VELMORA_FRAME_PRESENTATION_TELEMETRY", "no"}})
                    ->observesPresentations());
}

TEST(DazirFrameTelemetry, RingWrapsAtCapacityAndLateCallbacksOnlyCount)
{
    Written written;
    Telemetry t("unused.json", true, written.writer());
    // One frame more than the capacity of 4096, so frame 1 is overwritten and the oldest one left
    // is frame 2.
    for (int i = 0; i < 4097; ++i) {
        beginAt(t, 1.0 + i * 0.001);
    }
    auto s = t.snapshot();
    EXPECT_EQ(s.attempts, 4097);
    ASSERT_EQ(s.frames.size(), 4096u);
    EXPECT_EQ(s.frames.front().id, 2);
    EXPECT_EQ(s.frames.back().id, 4097);
    t.complete(1, 9.0, 4.0, true); // frame 1 left the ring: counters only
    t.complete(4097, 9.0, 4.0, false);
    // Ids 1 and 4097 are a full ring apart, so a lookup by position alone could write this clock
    // into frame 4097. The last check of the test makes sure that no frame received it.
    t.world(1, 3.0, 5);
    // The first snapshot is a copy and does not follow later callbacks, so a new one is taken.
    s = t.snapshot();
    EXPECT_EQ(s.commandCompletions, 1);
    EXPECT_EQ(s.commandFailures, 1);
    const auto& last = s.frames.back();
    EXPECT_FALSE(last.gpuMilliseconds.has_value()); // not successful
    // A failed command still has a completion time; just its GPU time is left out.
    ASSERT_TRUE(last.completedAfterMilliseconds.has_value());
    EXPECT_FALSE(std::any_of(s.frames.begin(), s.frames.end(),
                             [](const auto& f) { return f.worldClock.has_value(); }));
}

TEST(DazirFrameTelemetry, CallbacksFillTheFrameAndTheCounters)
{
    Written written;
    Telemetry t("unused.json", true, written.writer());
    const auto id = beginAt(t, 5.2);
    // A negative and a NaN wait come before the valid one, and the field must end at 1.5.
    t.acquiredDrawable(id, -1);
    t.acquiredDrawable(id, std::nan(""));
    t.acquiredDrawable(id, 1.5);
    t.world(id, std::numeric_limits<double>::infinity(), 3);
    t.finish(id, 5.0, "unchanged");
    // Of these four times, 0, -2 and NaN are invalid, and the 0 is also counted on its own. That
    // gives four callbacks, three invalid, one zero and one real presentation at 6.0.
    t.presented(id, 0);
    t.presented(id, -2);
    t.presented(id, std::nan(""));
    t.presented(id, 6.0);
    const auto other = beginAt(t, 6.0);
    t.finish(other, 6.01, "unchanged");
    t.finish(beginAt(t, 6.1), 6.11, "drawable");
    // "submitted" raises the submissions counter and must not show up among the skips, where the
    // other statuses are counted by name.
    t.finish(beginAt(t, 6.2), 6.25, "submitted");

    const auto s = t.snapshot();
    const auto& f = s.frames[0];
    EXPECT_EQ(f.cpuMilliseconds, 0.0); // finished before it started
    EXPECT_EQ(f.drawableAcquireMilliseconds, 1.5);
    EXPECT_FALSE(f.worldClock.has_value());
    EXPECT_EQ(f.presentedCallbackCount, 4);
    EXPECT_EQ(f.invalidPresentedTimeCallbackCount, 3);
    EXPECT_EQ(f.zeroPresentedTimeCallbackCount, 1);
    EXPECT_EQ(f.presentedAt, 6.0);
    EXPECT_EQ(s.presentedCallbacks, 4);
    EXPECT_EQ(s.presentations, 1);
    EXPECT_EQ(s.zeroPresentedTimeCallbacks, 1);
    EXPECT_EQ(s.invalidPresentedTimeCallbacks, 3);
    EXPECT_EQ(s.skips, (std::map<std::string, std::int64_t>{{"drawable", 1}, {"unchanged", 2}}));
    EXPECT_EQ(s.submissions, 1);
    // 6.25 - 6.2 is 0.05 s, so 50 ms; neither the input nor the difference is exact in binary,
    // hence the tolerance.
    EXPECT_NEAR(*s.frames[3].cpuMilliseconds, 50.0, 1e-9);
}

TEST(DazirFrameTelemetry, WritesAtMostEveryTenSecondsAndNeverOverAQueuedWrite)
{
    // The promise, the future and the counter are declared before the recorder, because its writer
    // refers to them and may still run while the recorder is being destroyed.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> writes{0};
    Telemetry t("unused.json", true, [&](const std::filesystem::path&, const std::string&) {
        if (writes++ == 0) {
            released.wait(); // the first write is slow
        }
        return true;
    });
    t.finish(beginAt(t, 100), 100, "submitted"); // 100 s since 0: write queued, and stuck
    t.finish(beginAt(t, 120), 120, "submitted"); // due, but a write is still pending: nothing
    // Must come before flush: flush waits for the queued write, which is itself waiting for this
    // release, so the other order would hang the test.
    release.set_value();
    t.flush();
    EXPECT_EQ(writes, 2);                        // the periodic one and the flush
    t.finish(beginAt(t, 123), 123, "submitted"); // 3 s after the last periodic write at 100? no: 23 s; writes
    t.flush();
    // Two earlier writes, the periodic one at 123 and the flush make four. That 123 writes at all
    // shows that the skipped attempt at 120 did not restart the interval, since it would then be
    // just 3 s old.
    EXPECT_EQ(writes, 4);
    t.finish(beginAt(t, 126), 126, "submitted"); // 3 s after 123: nothing
    // 9.9 s after 123, still too early, so the flush alone raises the count to five.
    t.finish(beginAt(t, 132.9), 132.9, "submitted");
    t.flush();
    EXPECT_EQ(writes, 5);
    // Exactly 10 s counts as due. The flushes in between did not move the start of the interval,
    // which is still 123.
    t.finish(beginAt(t, 133), 133, "submitted"); // 10 s after 123
    t.flush();
    EXPECT_EQ(writes, 7);
}

TEST(DazirFrameTelemetry, DocumentHasSortedKeysAndLeavesEmptyFieldsOut)
{
    // The process id keeps test runs that share the temporary folder apart.
    const auto folder = std::filesystem::temp_directory_path() / ("telemetry-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const auto url = folder / "nested" / "frames.json";
    {
        // No writer is passed, so the recorder's own one runs. The folder "nested" does not exist
        // yet and has to be created by it.
        Telemetry t(url, false);
        const auto id = beginAt(t, 2.0);
        t.world(id, 12.5, 7);
        t.finish(id, 2.004, "submitted");
        t.complete(id, 2.02, 3.25, true);
        t.flush();
    }
    std::ifstream file(url);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(' ', text.find("\"scope\"") + 200),
              std::string::npos); // compact outside the scope text
    const auto document = nlohmann::json::parse(text);
    EXPECT_EQ(document["schemaVersion"], 1);
    EXPECT_EQ(document["capacity"], 4096);
    EXPECT_EQ(document["presentationObservationEnabled"], false);
    EXPECT_EQ(document["scope"], Telemetry::scopeText);
    EXPECT_TRUE(document["skips"].is_object());
    const auto& frame = document["frames"][0];
    // Values that were not recorded are left out of the document instead of being written as null.
    EXPECT_FALSE(frame.contains("presentedAt"));
    EXPECT_FALSE(frame.contains("windowKey"));
    EXPECT_EQ(frame["encounterSamples"], 7);
    EXPECT_EQ(frame["gpuMilliseconds"], 3.25);
    // Keys appear in ascending order in the text itself.
    auto keysInOrder = [&](const std::vector<std::string>& keys) {
        std::size_t at = 0;
        for (const auto& key : keys) {
            // The search goes on from the previous hit, so a key that comes too early in the text
            // is not found. The quotes and the colon keep the same word inside a value from
            // matching.
            const std::size_t found = text.find("\"" + key + "\":", at);
            if (found == std::string::npos) {
                return false;
            }
            at = found;
        }
        return true;
    };
    EXPECT_TRUE(keysInOrder({"attempts", "capacity", "commandCompletions", "commandFailures", "frames"}));
    // The first twelve keys belong to the frame object. The rest are top-level keys that sort
    // after "frames", so one pass through the text covers both levels.
    EXPECT_TRUE(keysInOrder({"completedAfterMilliseconds",
                             "cpuMilliseconds",
                             "encounterSamples",
                             "expectedFPS",
                             "gpuMilliseconds",
                             "height",
                             "id",
                             "intervalMilliseconds",
                             "startedAt",
                             "status",
                             "width",
                             "worldClock",
                             "invalidPresentedTimeCallbacks",
                             "presentationObservationEnabled",
                             "presentations",
                             "presentedCallbacks",
                             "schemaVersion",
                             "scope",
                             "skips",
                             "submissions",
                             "zeroPresentedTimeCallbacks"}));
    std::filesystem::remove_all(folder);
}

TEST(DazirFrameTelemetry, AFailedWriteIsReportedAndTheNextOneTriesAgain)
{
    std::atomic<int> attempts{0};
    // The postfix increment makes the first call return false and later ones true. One message for
    // two flushes therefore shows that the failure was reported once and did not stop the next
    // write.
    Telemetry t("unused.json", true,
                [&](const std::filesystem::path&, const std::string&) { return attempts++ > 0; });
    ::testing::internal::CaptureStderr();
    t.flush();
    t.flush();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "Native frame telemetry output failed.\n");
    EXPECT_EQ(attempts, 2);
}

} // namespace
