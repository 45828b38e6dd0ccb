/*
 * Checks recorded clips from their JSON text to the previews they produce. A clip is encoded,
 * decoded and validated on its own first; then an adapter plays it in a loop, and at last the
 * engine plays the same text through its gate. Decoding and validation fail in different ways:
 * malformed JSON raises a JsonDecodingError, while a well-formed clip with bad contents raises a
 * SensorReplayError with a kind.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tessavin/headband/ReplayAdapter.hpp"
#include "tessavin/headband/SensorEngine.hpp"
#include "tessavin/headband/SensorReplayError.hpp"

using tessavin::ReplayAdapter;
using tessavin::SensorEngine;
using tessavin::SensorMode;
using tessavin::SensorReplayClip;
using tessavin::SensorReplayError;

namespace {

// Short enough that a fourth frame already wraps around; the blocks lie at offsets 0, 0.5 and 1.
SensorReplayClip threeBlocks()
{
    auto clip = SensorReplayClip::syntheticDemo();
    clip.frames.resize(3);
    return clip;
}

// Turns the exception into a value so that the table can compare it; nullopt means the clip is
// valid. An exception of another type is not caught here and fails the test.
std::optional<SensorReplayError::Kind> validationError(const SensorReplayClip& clip)
{
    try {
        SensorReplayClip::validate(clip);
        return std::nullopt;
    } catch (const SensorReplayError& error) {
        return error.kind();
    }
}

} // namespace

TEST(SensorReplayClip, DemoClipRoundTripsAndValidates)
{
    const auto demo = SensorReplayClip::syntheticDemo();
    ASSERT_EQ(demo.frames.size(), 120u);
    // Blocks start at 0 and lie 0.5 s apart, so the 120th is at 119 × 0.5 = 59.5.
    EXPECT_EQ(demo.frames[119].offsetSeconds, 59.5);
    EXPECT_NO_THROW(SensorReplayClip::validate(demo));
    const auto text = demo.encoded();
    EXPECT_NE(text.find("\n  \"channel\""), std::string::npos); // pretty, keys sorted
    EXPECT_LT(text.find("\"channel\""), text.find("\"frames\""));
    const auto back = SensorReplayClip::decoded(text);
    EXPECT_EQ(back, demo);
    EXPECT_NO_THROW(SensorReplayClip::validate(back));
}

TEST(SensorReplayClip, ValidationRules)
{
    using Kind = SensorReplayError::Kind;
    struct Row {
        const char* name;
        std::function<void(SensorReplayClip&)> edit;
        std::optional<Kind> expected;
    };
    // Several rows sit right at a limit: a rate of 1000 passes and 1000.5 does not. Equal offsets
    // fail because offsets must rise strictly, while -0.0 passes because it does not compare as
    // less than zero.
    const std::vector<Row> rows{
        {"rate 1000", [](auto& c) { c.sampleRateHz = 1000; }, std::nullopt},
        {"rate 1000.5", [](auto& c) { c.sampleRateHz = 1000.5; }, Kind::unsupportedMetadata},
        {"rate 0", [](auto& c) { c.sampleRateHz = 0; }, Kind::unsupportedMetadata},
        {"provenance", [](auto& c) { c.provenance = "synthetic"; }, Kind::unsupportedMetadata},
        {"schema 2", [](auto& c) { c.schemaVersion = 2; }, Kind::unsupportedMetadata},
        {"no blocks", [](auto& c) { c.frames.clear(); }, Kind::invalidFrames},
        {"equal offsets", [](auto& c) { c.frames[2].offsetSeconds = c.frames[1].offsetSeconds; },
         Kind::invalidFrames},
        {"first at -1", [](auto& c) { c.frames[0].offsetSeconds = -1; }, Kind::invalidFrames},
        {"negative zero", [](auto& c) { c.frames[0].offsetSeconds = -0.0; }, std::nullopt},
        {"4097 samples", [](auto& c) { c.frames[1].samples.assign(4097, 0); }, Kind::invalidFrames},
        {"no samples", [](auto& c) { c.frames[1].samples.clear(); }, Kind::invalidFrames},
        {"intensity 1.2", [](auto& c) { c.frames[1].demoIntensity = 1.2; }, Kind::invalidFrames},
        {"both broken",
         [](auto& c) {
             // Metadata and frames are both wrong here and the metadata error is the one reported,
             // so metadata has to be checked first.
             c.units = "uV";
             c.frames.clear();
         },
         Kind::unsupportedMetadata},
    };
    for (const auto& row : rows) {
        // A fresh clip for each row, so that no edit carries over into the next.
        auto clip = threeBlocks();
        row.edit(clip);
        EXPECT_EQ(validationError(clip), row.expected) << row.name;
    }
    EXPECT_EQ(std::string(SensorReplayError(Kind::invalidFrames).what()),
              "合成回放包含空数据、无效数值或不递增的时间。");

    // A missing key or a wrong type is a decoding error, not a crash.
    auto json = kit::toJson(threeBlocks());
    // The rest of the clip is valid, which leaves the missing key as the only cause.
    json.erase("playback");
    EXPECT_THROW(ReplayAdapter::fromData(kit::encodeJson(json)), kit::JsonDecodingError);
    EXPECT_THROW(ReplayAdapter::fromData("{\"frames\": 3}"), kit::JsonDecodingError);
    EXPECT_THROW(ReplayAdapter::fromData("not json"), kit::JsonDecodingError);
}

TEST(ReplayAdapter, LoopsWithAStreamPerCycleAndARunningSequence)
{
    auto adapter = ReplayAdapter::fromData(threeBlocks().encoded());
    std::vector<std::string> streams;
    std::vector<std::uint64_t> sequences;
    std::vector<double> offsets;
    for (int i = 0; i < 4; ++i) {
        const auto frame = adapter.next(kit::Date{1}, 10 + i);
        streams.push_back(frame.streamID);
        sequences.push_back(frame.sequence);
        offsets.push_back(*frame.recordedOffsetSeconds);
        EXPECT_TRUE(frame.hasValidMetadata());
    }
    // The first three frames use up the clip. The fourth starts it over with a new stream name and
    // offset 0, but its sequence goes on to 4.
    EXPECT_EQ(streams, (std::vector<std::string>{"synthetic-replay-0", "synthetic-replay-0",
                                                 "synthetic-replay-0", "synthetic-replay-1"}));
    EXPECT_EQ(sequences, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(offsets, (std::vector<double>{0, 0.5, 1, 0}));

    // Through the engine: each loop is a new stream, so the gate accumulates again.
    SensorEngine engine;
    engine.setMode(SensorMode::synthetic);
    EXPECT_THROW(engine.loadReplay("{}"), kit::JsonDecodingError);
    EXPECT_EQ(engine.mode(), SensorMode::synthetic); // a failed load changes nothing
    engine.loadReplay(threeBlocks().encoded());
    EXPECT_EQ(engine.mode(), SensorMode::replay);
    std::vector<std::string> messages;
    for (int i = 0; i < 4; ++i)
        messages.push_back(engine.tick(kit::Date{1}, 10 + i).message);
    // The fourth frame has a higher sequence and comes one second after the third, so the new
    // stream name is what sends the count back to 1/3.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"正在重新积累演示窗口 1/3", "正在重新积累演示窗口 2/3",
                                        "环境映射演示中；不代表真实专注程度", "正在重新积累演示窗口 1/3"}));
    EXPECT_EQ(engine.tick(kit::Date{1}, 20).source, "合成记录回放 · 非脑电测量");
}
