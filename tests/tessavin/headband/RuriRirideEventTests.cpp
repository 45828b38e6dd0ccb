/*
 * Checks the JSON line protocol between the program and its headband helper: events are decoded
 * from text, validated, encoded and reduced to a recordable copy, and commands are written as
 * single lines. Decoding is all or nothing, returning an empty optional for a refused line, so
 * tests check the optional before reading fields. isValidSample() is a separate, later check on an
 * event that already decoded. The last test throws damaged input at the decoder and requires
 * accepted events to survive a round trip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadbandSynthetic.hpp"
#include "tessavin/headband/RuriRirideCommand.hpp"
#include "tessavin/headband/RuriRirideEvent.hpp"

using tessavin::RuriRirideCommand;
using tessavin::RuriRirideEvent;

namespace {

// Adjacent raw literals join into one line. The null among the values is deliberate: it stands for
// a missing reading, and later tests rely on it for the round trip and as a seed for mutation.
const std::string validSample =
    R"({"schemaVersion":1,"type":"sample","stream":"eeg","channels":["TP9","AF7","AF8","TP10"],"unit":"uV",)"
    R"("sampleRate":256,"values":[1.5,null,-3,4],"sequence":7,"sdkTimestamp":1000000,"receivedUptime":12.5})";

} // namespace

TEST(RuriRirideEventDecoding, ReadsEveryFieldOfAGoodLine)
{
    auto event = RuriRirideEvent::decode(validSample);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, "sample");
    EXPECT_EQ(event->stream, "eeg");
    ASSERT_TRUE(event->values);
    EXPECT_EQ(event->values->size(), 4u);
    // A null reading stays as an empty entry in its place, so the four values still line up with
    // the four channels.
    EXPECT_FALSE((*event->values)[1]);
    EXPECT_EQ(event->sequence, 7u);
    EXPECT_EQ(event->receivedUptime, 12.5);
    EXPECT_TRUE(event->isValidSample());

    // The second device has neither rssi nor lowEnergy and the line is still accepted, so only id
    // and name are needed.
    auto devices = RuriRirideEvent::decode(
        R"({"schemaVersion":1,"type":"devices","devices":[{"id":"a","name":"Muse-1","rssi":-60,"lowEnergy":true},{"id":"b","name":"Muse-2"}]})");
    ASSERT_TRUE(devices && devices->devices);
    EXPECT_EQ(devices->devices->size(), 2u);
    EXPECT_EQ((*devices->devices)[0].rssi, -60);
    EXPECT_FALSE((*devices->devices)[1].lowEnergy);
}

TEST(RuriRirideEventDecoding, StrictRulesDecideWholeLines)
{
    struct Case {
        const char* line;
        bool accepted;
    };
    // One bad known field refuses the whole line, even when the rest is fine. The version must be
    // the number 1 and type must be a string. A null field counts as absent, which is fatal only
    // for required ones such as type. Inside arrays the rule differs: values may hold nulls, as
    // validSample shows, but channels may not. Unknown keys are skipped whatever they contain.
    const std::vector<Case> cases{
        {R"({"schemaVersion":1,"type":"status"})", true},
        {R"({"schemaVersion":1,"type":"status","state":null,"message":null})", true}, // null is absent
        {R"({"schemaVersion":1,"type":"status","unknownKey":{"deep":[1,2,{"x":null}]}})", true},
        {R"({"schemaVersion":1,"type":"whatever"})", true}, // unknown types pass; readers ignore them
        {R"({"schemaVersion":2,"type":"status"})", false},
        {R"({"schemaVersion":0,"type":"status"})", false},
        {R"({"schemaVersion":"1","type":"status"})", false},
        {R"({"schemaVersion":1.5,"type":"status"})", false},
        {R"({"type":"status"})", false},
        {R"({"schemaVersion":1})", false},
        {R"({"schemaVersion":1,"type":null})", false},
        {R"({"schemaVersion":1,"type":5})", false},
        {R"({"schemaVersion":1,"type":"status","state":3})", false},
        {R"({"schemaVersion":1,"type":"sample","values":[1,"2"]})", false},
        {R"({"schemaVersion":1,"type":"sample","values":3})", false},
        {R"({"schemaVersion":1,"type":"sample","channels":["TP9",null]})", false},
        {R"({"schemaVersion":1,"type":"quality","headbandOn":"yes"})", false},
        {R"({"schemaVersion":1,"type":"battery","percent":true})", false},
        {R"({"schemaVersion":1,"type":"sample","receivedUptime":1e400})", false},  // not finite
        {R"({"schemaVersion":1,"type":"devices","devices":[{"id":"a"}]})", false}, // device without name
        {R"({"schemaVersion":1,"type":"devices","devices":[{"id":"a","name":"n","rssi":"x"}]})", false},
        {R"({"schemaVersion":1,"type":"deviceInfo","streams":[{"channels":["x"]}]})", false},
        {R"({"schemaVersion":1,"type":"deviceInfo","streams":[{"stream":"eeg","sampleRate":"256"}]})", false},
        {R"([{"schemaVersion":1,"type":"status"}])", false},
        {R"({"schemaVersion":1,"type":"status"} trailing)", false},
        {R"({"schemaVersion":1,"type":"st)", false},
        {"", false},
        {"\xff\xfe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RuriRirideEvent::decode(c.line).has_value(), c.accepted) << c.line;
    }
}

TEST(RuriRirideEventDecoding, SequenceIsAnExactUnsigned64BitInteger)
{
    // The text is spliced in unquoted and unchanged, so the decoder sees the exact spelling of the
    // number, including signs, exponents and quotes.
    auto line = [](const std::string& sequence) {
        return R"({"schemaVersion":1,"type":"sample","sequence":)" + sequence + "}";
    };
    auto largest = RuriRirideEvent::decode(line("18446744073709551615"));
    ASSERT_TRUE(largest);
    EXPECT_EQ(*largest->sequence, 18446744073709551615ull);
    // This is 2^53 + 1, which a double cannot hold; a decoder going through double would return
    // 9007199254740992.
    auto beyondDoubles = RuriRirideEvent::decode(line("9007199254740993"));
    ASSERT_TRUE(beyondDoubles);
    EXPECT_EQ(*beyondDoubles->sequence, 9007199254740993ull);
    // The first value is 2^64, one past the largest that fits. 1.0 and 1e3 are whole numbers in
    // value, but their floating-point spelling is refused.
    for (const char* refused : {"18446744073709551616", "-1", "1.0", "1e3", "\"5\""}) {
        EXPECT_FALSE(RuriRirideEvent::decode(line(refused))) << refused;
    }
}

TEST(RuriRirideEventDecoding, EncodingLeavesAbsentFieldsOutAndReadsBack)
{
    auto event = *RuriRirideEvent::decode(validSample);
    const std::string text = event.encode();
    EXPECT_EQ(text.find("null,") != std::string::npos, true); // the missing reading stays a null entry
    EXPECT_EQ(text.find("\"message\""), std::string::npos);
    // Comparing the optional with the event checks both that the text was accepted and that the
    // fields are equal.
    EXPECT_EQ(RuriRirideEvent::decode(text), event);

    RuriRirideEvent bare("status");
    EXPECT_EQ(bare.schemaVersion, 1);
    auto json = kit::parseJson(bare.encode());
    // Only schemaVersion and type remain, because fields that were not set are not written at all,
    // not even as null.
    EXPECT_EQ(json.size(), 2u);
}

TEST(RuriRirideEventDecoding, RecordableKeepsOnlyJournalledTypesWithoutFreeTexts)
{
    RuriRirideEvent battery("battery");
    battery.percent = 80;
    battery.code = "c";
    battery.message = "m";
    battery.receivedAt = "now";
    // recordable() returns an optional copy: empty for types that are not journalled, otherwise
    // the event with code, message and receivedAt cleared and measurements such as percent kept.
    auto copy = battery.recordable();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->percent, 80);
    EXPECT_FALSE(copy->code || copy->message || copy->receivedAt);
    for (const char* type : {"devices", "error", "status", "deviceNotice"}) {
        EXPECT_FALSE(RuriRirideEvent(type).recordable()) << type;
    }
    // These events carry nothing but a type, so the type alone decides here. A bare sample passes
    // although isValidSample() would refuse it for lacking a unit; callers needing complete
    // samples must check that separately.
    for (const char* type : {"sample", "quality", "deviceInfo"}) {
        EXPECT_TRUE(RuriRirideEvent(type).recordable()) << type;
    }
}

TEST(RuriRirideEventDecoding, ValidSampleEdges)
{
    // The unedited sample is proved valid first, so a refusal below can only come from the one
    // edit made.
    auto base = synthetic::eegSample({1, 2, 3, 4}, 1, 10);
    EXPECT_TRUE(base.isValidSample());

    struct Case {
        const char* name;
        std::function<void(RuriRirideEvent&)> edit;
        bool valid;
    };
    // Values and channels must match in number, and a null counts as a value. The sample rate must
    // be above 0 and may reach 2000 but not exceed it: 2000 passes, 2000.5 does not. A missing SDK
    // time is allowed, while sequence, arrival time and unit are required.
    const std::vector<Case> cases{
        {"three values for four channels", [](auto& e) { e.values->pop_back(); }, false},
        {"a null among four values", [](auto& e) { (*e.values)[2].reset(); }, true},
        {"an infinite value", [](auto& e) { (*e.values)[0] = INFINITY; }, false},
        {"rate 2000", [](auto& e) { e.sampleRate = 2000; }, true},
        {"rate 2000.5", [](auto& e) { e.sampleRate = 2000.5; }, false},
        {"rate 0", [](auto& e) { e.sampleRate = 0; }, false},
        {"no channels",
         [](auto& e) {
             // Both lists are emptied so that their lengths still agree; the refusal then rests on
             // having no channels and not on a mismatch.
             e.channels = std::vector<std::string>{};
             e.values = std::vector<std::optional<double>>{};
         },
         false},
        {"no sequence", [](auto& e) { e.sequence.reset(); }, false},
        {"no arrival", [](auto& e) { e.receivedUptime.reset(); }, false},
        {"no unit", [](auto& e) { e.unit.reset(); }, false},
        {"no SDK time is still valid", [](auto& e) { e.sdkTimestamp.reset(); }, true},
        {"version 2", [](auto& e) { e.schemaVersion = 2; }, false},
        {"not a sample", [](auto& e) { e.type = "quality"; }, false},
    };
    for (const auto& c : cases) {
        // Each case edits a fresh copy, otherwise an earlier edit would carry over into the next
        // case.
        auto event = base;
        c.edit(event);
        EXPECT_EQ(event.isValidSample(), c.valid) << c.name;
    }
}

TEST(RuriRirideCommandLine, IsCompactJsonWithOneLineFeed)
{
    EXPECT_EQ(RuriRirideCommand::discover().line(), "{\"command\":\"discover\"}\n");
    const std::string connect = RuriRirideCommand::connect("dev-1").line();
    ASSERT_EQ(connect.back(), '\n');
    // The line feed is cut off before parsing; the view stays valid because connect outlives it.
    // The preset is filled in as auto when only an id is given.
    auto json = kit::parseJson(std::string_view(connect).substr(0, connect.size() - 1));
    EXPECT_EQ(json["command"], "connect");
    EXPECT_EQ(json["id"], "dev-1");
    EXPECT_EQ(json["preset"], "auto");
    // No space may appear between tokens. The check works on the whole line because the id used
    // here contains none.
    EXPECT_EQ(connect.find(' '), std::string::npos);
}

// Arbitrary bytes and damaged lines must never crash the decoder, and whatever it accepts must be an event
// that writes and reads back unchanged.
TEST(RuriRirideEventDecoding, SurvivesArbitraryAndMutatedLines)
{
    // The fixed seed keeps the sequence of lines the same from run to run, so a failure can be
    // reproduced.
    synthetic::Random random(2024);
    // Each seed is an acceptable line of a different event type, so small edits reach the parsing
    // of nested lists, flags, numbers and escaped text, which random bytes would rarely reach.
    const std::vector<std::string> seeds{
        validSample,
        R"({"schemaVersion":1,"type":"deviceInfo","model":"Muse S Athena","preset":"1031","streams":[{"stream":"eeg","channels":["TP9"],"unit":"uV","sampleRate":256,"availability":"yes"}]})",
        R"({"schemaVersion":1,"type":"quality","kind":"artifact","headbandOn":true,"blink":false,"jawClench":true,"receivedUptime":3})",
        R"({"schemaVersion":1,"type":"devices","devices":[{"id":"a","name":"Muse","rssi":-50.5,"lowEnergy":false}]})",
        R"({"schemaVersion":1,"type":"battery","percent":55.5,"code":"x","message":"\u4e2d\u6587"})",
    };
    // Characters that matter to JSON, plus bytes above 0x7f that often break the text encoding
    // when inserted alone.
    const std::string alphabet = "{}[]\":,0123456789.eE+-truefalsnul \\\t\n\x80\xff\xc3\xa9";
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        // Every fourth round, 5000 of the 20000, uses purely random bytes with a length from 0 to
        // 199, so empty lines occur too. The other rounds damage a seed.
        if (round % 4 == 0) {
            const auto length = random.next() % 200;
            for (std::uint64_t i = 0; i < length; ++i)
                line += static_cast<char>(random.next() & 0xff);
        } else {
            line = seeds[random.next() % seeds.size()];
            const int edits = 1 + static_cast<int>(random.next() % 4);
            // Erasing can empty the line, and the modulo by its size below would then divide by
            // zero, so the loop stops early.
            for (int e = 0; e < edits && !line.empty(); ++e) {
                const auto at = random.next() % line.size();
                switch (random.next() % 4) {
                case 0:
                    line[at] = alphabet[random.next() % alphabet.size()];
                    break;
                case 1:
                    // Removes one to five characters; erase() stops at the end of the string, so a
                    // position near the end is fine.
                    line.erase(at, 1 + random.next() % 5);
                    break;
                case 2:
                    line.insert(at, 1, alphabet[random.next() % alphabet.size()]);
                    break;
                default:
                    // Copies up to 11 characters of the line to another place, which produces
                    // repeated keys and brackets. substr() returns a separate string, so inserting
                    // into the same line is well defined.
                    line.insert(at, line.substr(random.next() % line.size(), random.next() % 12));
                    break;
                }
            }
        }
        auto event = RuriRirideEvent::decode(line);
        if (!event)
            continue;
        ++accepted;
        EXPECT_EQ(event->schemaVersion, 1);
        std::string written;
        // A throw ends the test here, since written would stay empty and the comparison below
        // would mean nothing.
        ASSERT_NO_THROW(written = event->encode()) << line;
        EXPECT_EQ(RuriRirideEvent::decode(written), event) << line;
        (void)event->isValidSample();
        (void)event->recordable();
    }
    // Without this floor, a decoder that refused every line would pass the loop unnoticed.
    EXPECT_GT(accepted, 100); // the mutations also exercise the accepting paths

    // Moderate nesting under an unknown key is ignored; nesting deep enough to threaten the stack is refused.
    auto nested = [](int depth) {
        // Depth 3 gives "x":[[[]]]. The brackets are balanced, so the depth is the only thing that
        // can get the line refused.
        return R"({"schemaVersion":1,"type":"status","x":)" +
               std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']') + "}";
    };
    EXPECT_TRUE(RuriRirideEvent::decode(nested(400)));
    EXPECT_FALSE(RuriRirideEvent::decode(nested(100000)));
    // Here the brackets are never closed, so the line is also malformed; it must be refused
    // without exhausting the stack on the way.
    EXPECT_FALSE(RuriRirideEvent::decode(std::string(100000, '[')));
}
