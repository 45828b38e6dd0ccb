// The responsiveness probe that an outside benchmark reads: the main loop's lateness as a running
// longest and 99th percentile reported every ten seconds, a paint reported once per input and only when
// it began after the input, and the world's first picture once.
#include "kit/desktop/ResponsivenessProbe.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using kit::ResponsivenessProbe;

TEST(ResponsivenessProbe, TheMainLoopsLatenessIsReportedAsLongestAndPercentileThenStartsAfresh)
{
    ResponsivenessProbe probe;
    double at = 100.0;
    EXPECT_EQ(probe.tick(at), "") << "the first tick only starts the count";
    // 199 ticks on time, one 40 ms late.
    for (int i = 0; i < 199; ++i) {
        at += ResponsivenessProbe::interval;
        EXPECT_EQ(probe.tick(at), "");
    }
    at += ResponsivenessProbe::interval + 0.040;
    EXPECT_EQ(probe.tick(at), "");
    EXPECT_EQ(probe.ticks(), 200u);
    EXPECT_NEAR(probe.longestMs(), 40.0, 1e-6);
    EXPECT_LE(probe.percentileMs(0.99), 0.25) << "one late tick in 200 is past the 99th percentile";
    EXPECT_NEAR(probe.percentileMs(1.0), 40.0, 1e-6);

    // Ten seconds on, the next tick reports and the count starts again.
    at = 100.0 + ResponsivenessProbe::reportEvery + 0.001;
    const std::string line = probe.tick(at);
    EXPECT_NE(line.find("longest late "), std::string::npos) << line;
    EXPECT_NE(line.find("ticks=201"), std::string::npos) << line;
    EXPECT_NE(line.find(" at=110.001 "), std::string::npos)
        << "the reporting tick came late by seconds: " << line;
    EXPECT_EQ(probe.ticks(), 0u);
    EXPECT_EQ(probe.longestMs(), 0.0);
    EXPECT_EQ(probe.percentileMs(0.99), 0.0);
}

TEST(ResponsivenessProbe, AStallLongerThanTheHistogramCountsAtItsTrueLength)
{
    ResponsivenessProbe probe;
    probe.tick(0);
    probe.tick(5.0);
    EXPECT_NEAR(probe.longestMs(), 4995.0, 1e-6);
    EXPECT_NEAR(probe.percentileMs(0.99), 4995.0, 1e-6);
}

TEST(ResponsivenessProbe, APaintIsReportedOnceAfterInputAndOnlyIfItBeganAfterIt)
{
    struct Case {
        const char* what;
        double input;
        double began;
        bool reported;
    };
    const Case cases[] = {
        {"a paint that began after the key", 10.0, 10.02, true},
        {"a paint at the same moment", 10.0, 10.0, true},
        {"a paint already under way when the key came", 10.0, 9.99, false},
    };
    for (const Case& c : cases) {
        ResponsivenessProbe probe;
        EXPECT_EQ(probe.painted(1.0, 1.1), "") << "no input, no report";
        probe.inputArrived("key", c.input);
        const std::string line = probe.painted(c.began, c.began + 0.01);
        EXPECT_EQ(!line.empty(), c.reported) << c.what;
        if (c.reported) {
            EXPECT_NE(line.find(" after key arrived at=10.000000"), std::string::npos) << line;
            EXPECT_EQ(probe.painted(c.began + 0.1, c.began + 0.2), "") << "once per input";
        }
    }
}

TEST(ResponsivenessProbe, TheFirstOfSeveralInputsBeforeAPaintIsTheOneMeasured)
{
    ResponsivenessProbe probe;
    probe.inputArrived("press", 5.0);
    probe.inputArrived("key", 5.5);
    const std::string line = probe.painted(5.6, 5.7);
    EXPECT_NE(line.find("after press arrived at=5.000000"), std::string::npos) << line;
}

TEST(ResponsivenessProbe, TheWorldsFirstPictureIsReportedOnce)
{
    ResponsivenessProbe probe;
    EXPECT_NE(probe.worldPresented(3.5).find("first world picture at=3.500000"), std::string::npos);
    EXPECT_EQ(probe.worldPresented(4.0), "");
}

} // namespace
