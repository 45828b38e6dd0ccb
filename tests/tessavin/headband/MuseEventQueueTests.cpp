/*
 * Feeds raw output to a queue that cuts it into lines, decodes each into an event and hands the
 * result over through drain. A drain returns the events gathered so far together with at most one
 * issue, which describes the latest trouble. An unfinished line stays buffered between receive
 * calls. When too much piles up, samples are given up first and the other events are kept up to a
 * cap.
 */
#include "tessavin/headband/MuseEventQueue.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

using tessavin::MuseEventQueue;

// Builds a complete sample line, line feed included, since the queue decodes nothing before that
// byte arrives.
std::string sampleLine(int sequence)
{
    return R"({"schemaVersion":1,"type":"sample","stream":"eeg","sequence":)" + std::to_string(sequence) +
           R"(,"values":[1,2,3,4]})" + "\n";
}

std::string statusLine(const std::string& state)
{
    return R"({"schemaVersion":1,"type":"status","state":")" + state + "\"}\n";
}

TEST(MuseEventQueue, ALineSplitAcrossChunksIsDecodedWhenItsLineFeedArrives)
{
    MuseEventQueue queue;
    std::string second = statusLine("connected");
    // The cut after 20 bytes falls inside the second line, so this chunk holds one whole line and
    // a fragment. The first drain must leave the fragment in place for the next chunk.
    queue.receive(statusLine("scanning") + second.substr(0, 20));
    auto first = queue.drain();
    ASSERT_EQ(first.events.size(), 1u);
    EXPECT_EQ(first.events[0].state, "scanning");
    queue.receive(second.substr(20));
    auto rest = queue.drain();
    ASSERT_EQ(rest.events.size(), 1u);
    EXPECT_EQ(rest.events[0].state, "connected");
    EXPECT_FALSE(rest.issue);
}

TEST(MuseEventQueue, BadLinesInOneChunkAreOneIssueAndGoodLinesStillArrive)
{
    MuseEventQueue queue;
    // The bad lines are plain text, another schema version, bytes that are not UTF-8, and an
    // embedded NUL. That last one needs the explicit length of 32, because a C string would end at
    // the NUL.
    std::string chunk = "not json\n" + statusLine("scanning") + R"({"schemaVersion":2,"type":"status"})" +
                        "\n" + "\xff\xfe{}\n" + std::string("{\"schemaVersion\":1,\0\"type\":\"x\"}\n", 32) +
                        "\n\n" + statusLine("connected");
    queue.receive(chunk);
    auto drained = queue.drain();
    ASSERT_EQ(drained.events.size(), 2u);
    EXPECT_EQ(drained.events[0].state, "scanning");
    EXPECT_EQ(drained.events[1].state, "connected");
    EXPECT_EQ(drained.issue, MuseEventQueue::invalidLineIssue);
}

TEST(MuseEventQueue, AnEmptyDrainHasNoEventsAndNoIssue)
{
    MuseEventQueue queue;
    auto drained = queue.drain();
    EXPECT_TRUE(drained.events.empty());
    EXPECT_FALSE(drained.issue);
}

TEST(MuseEventQueue, FallingBehindDropsEverySampleAndKeepsTheNewestOtherEventsInOrder)
{
    MuseEventQueue queue;
    std::string chunk;
    // Every hundredth line is a status, from s0 to s16300, which makes 164. The other 16,216 are
    // samples.
    for (int index = 0; index < 16'380; ++index) {
        chunk += index % 100 == 0 ? statusLine("s" + std::to_string(index)) : sampleLine(index);
    }
    queue.receive(chunk);
    std::string late;
    for (int index = 0; index < 10; ++index) {
        late += index % 2 == 0 ? statusLine("late" + std::to_string(index)) : sampleLine(index);
    }
    // Ten more lines bring the total to 16,390 undrained events, which is past what the queue
    // holds. Samples in this late chunk are lost too, not just the older ones.
    queue.receive(late);
    auto drained = queue.drain();
    // 164 statuses from the first chunk and 5 from the second: all fit under 256.
    ASSERT_EQ(drained.events.size(), 169u);
    for (const auto& event : drained.events) {
        EXPECT_NE(event.type, "sample");
    }
    EXPECT_EQ(drained.events.front().state, "s0");
    EXPECT_EQ(drained.events.back().state, "late8");
    EXPECT_EQ(drained.issue, MuseEventQueue::behindIssue);
}

TEST(MuseEventQueue, OverflowKeepsOnlyTheNewest256ConnectionEvents)
{
    MuseEventQueue queue;
    std::string chunk;
    for (int index = 0; index < 16'390; ++index) {
        chunk += statusLine(std::to_string(index));
    }
    queue.receive(chunk);
    auto drained = queue.drain();
    ASSERT_EQ(drained.events.size(), 256u);
    // Of 16,390 statuses the last 256 stay, so the oldest survivor is 16390 - 256 = 16134.
    EXPECT_EQ(drained.events.front().state, "16134");
    EXPECT_EQ(drained.events.back().state, "16389");
}

TEST(MuseEventQueue, OutputWithoutALineFeedIsDiscardedPastItsLimit)
{
    MuseEventQueue queue;
    std::string block(1 << 20, 'x');
    // Four blocks of 1 MiB without a line feed could otherwise grow the buffer without end.
    for (int index = 0; index < 4; ++index) {
        queue.receive(block);
    }
    EXPECT_LE(queue.bufferedBytes(), MuseEventQueue::bufferLimit);
    auto drained = queue.drain();
    EXPECT_TRUE(drained.events.empty());
    EXPECT_EQ(drained.issue, MuseEventQueue::overflowIssue);
    queue.receive(statusLine("after"));
    auto after = queue.drain();
    ASSERT_EQ(after.events.size(), 1u);
    // Leftover filler in front of this line would have spoiled it, so decoding it shows that the
    // oversized line is gone.
    EXPECT_EQ(after.events[0].state, "after");
}

TEST(MuseEventQueue, ANewerIssueReplacesAnOlderOneAndResetForgetsEverything)
{
    MuseEventQueue queue;
    queue.receive("garbage\n");
    queue.report("采集桥通信已中断");
    EXPECT_EQ(queue.drain().issue, "采集桥通信已中断");
    queue.receive(statusLine("x") + "{\"half");
    queue.reset();
    queue.receive("\":1}\n");
    auto drained = queue.drain();
    // The status x was already decoded before the reset, so an empty list shows that queued events
    // are dropped along with the fragment.
    EXPECT_TRUE(drained.events.empty());
    EXPECT_EQ(drained.issue, MuseEventQueue::invalidLineIssue); // the tail alone is not an event
}

} // namespace
