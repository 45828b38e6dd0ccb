/*
 * Checks JSON handling from bytes to typed values and back. parseJson turns bytes into a Json tree
 * or throws JsonDecodingError, JsonReader and fromJson take typed values out of a tree, JsonWriter
 * and toJson build one, and encodeJson turns it into bytes or throws JsonEncodingError. Both
 * errors carry a key path such as entries[1].mood, which the tests compare to see that the failing
 * element is named. An enumeration and a record defined here, with their JsonCoding
 * specializations, serve as samples for lists and maps.
 */
#include "kit/foundation/Json.hpp"
#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"
#include "helpers/NonFinite.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

using namespace kit;

using sorelle_test::inf;
using sorelle_test::nan;

template <class F> std::string decodingErrorPath(F&& read)
{
    try {
        read();
    } catch (const JsonDecodingError& error) {
        return error.keyPath();
    }
    ADD_FAILURE() << "no JsonDecodingError";
    return "<none>";
}

// Works like decodingErrorPath but returns the message, for tests that look for a reason in the
// wording.
template <class F> std::string decodingErrorMessage(F&& read)
{
    try {
        read();
    } catch (const JsonDecodingError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no JsonDecodingError";
    return "<none>";
}

// A small record and enumeration, coded the way documents will be.
enum class Mood { calm, restless };

// The match is exact and case-sensitive, so "Calm" gives nullopt. The reader turns that nullopt
// into a decoding error at the key.
std::optional<Mood> parseMood(std::string_view text)
{
    if (text == "calm") {
        return Mood::calm;
    }
    if (text == "restless") {
        return Mood::restless;
    }
    return std::nullopt;
}

// The texts must stay the same as those in parseMood, or a written mood could not be read back.
std::string_view toString(Mood mood)
{
    return mood == Mood::calm ? "calm" : "restless";
}

struct Entry {
    UUID id;
    Date at;
    std::optional<Date> closedAt;
    Mood mood = Mood::calm;
    std::uint64_t seed = 0;
    double minutes = 0;
    bool isImportant = false;
};

} // namespace

// The unnamed namespace is closed above because a specialization of a kit template has to be
// declared in kit or in a namespace that encloses it. The two functions are passed as template
// arguments, which ties the enumeration to its texts at compile time and lets Mood be used as a
// record field and as a map key.
template <> struct kit::JsonCoding<Mood> : kit::JsonEnumCoding<Mood, &parseMood, &toString> {
};

// The keys and types in encode and decode have to match. A field added to one of them needs the
// same key in the other for the record to survive a round trip.
template <> struct kit::JsonCoding<Entry> {
    static Json encode(const Entry& e)
    {
        JsonWriter w;
        // setOptional writes no key at all for an empty closedAt.
        w.set("id", e.id).set("at", e.at).setOptional("closedAt", e.closedAt).set("mood", e.mood);
        w.set("seed", e.seed).set("minutes", e.minutes).set("isImportant", e.isImportant);
        return std::move(w).json();
    }
    // The path says where this record sits in the document, for example entries[1], and the reader
    // puts it in front of the key in its errors. Fields are read in order and the first bad one
    // throws, so no partly filled Entry is returned.
    static Entry decode(const Json& json, const std::string& path)
    {
        JsonReader r(json, path);
        Entry e;
        e.id = r.required<UUID>("id");
        e.at = r.required<Date>("at");
        e.closedAt = r.optional<Date>("closedAt");
        e.mood = r.requiredEnum("mood", parseMood);
        e.seed = r.required<std::uint64_t>("seed");
        e.minutes = r.required<double>("minutes");
        // A missing or null isImportant reads as false, but a value of the wrong type, such as 1,
        // still throws.
        e.isImportant = r.optionalOr<bool>("isImportant", false);
        return e;
    }
};

namespace {

TEST(JsonEncoding, RefusesNonFiniteNumbersAnywhere)
{
    struct Case {
        Json value;
        const char* path;
    };
    // The paths join object keys with dots and array positions with zero-based brackets: -inf
    // under "b" in the second element of "a" gives a[1].b. A bare number has no key, so its path
    // is the placeholder "(document)".
    const Case cases[] = {
        {Json(nan), "(document)"},
        {Json{{"minutes", inf}}, "minutes"},
        {Json{{"a", Json::array({1, Json{{"b", -inf}}})}}, "a[1].b"},
        {Json{{"ok", 1.5}, {"rounds", Json::array({Json{{"workSeconds", nan}}})}}, "rounds[0].workSeconds"},
    };
    for (const Case& c : cases) {
        for (JsonStyle style : {JsonStyle::compact, JsonStyle::pretty}) {
            try {
                encodeJson(c.value, style);
                // Reached when encoding did not throw; without this line, a non-finite number that
                // was accepted would pass unnoticed.
                ADD_FAILURE() << "encoded " << c.path;
            } catch (const JsonEncodingError& error) {
                EXPECT_EQ(error.keyPath(), c.path);
            }
        }
    }
}

TEST(JsonEncoding, SortsKeysInBothStyles)
{
    JsonWriter w;
    // The keys are set out of order on purpose, so the expected text can come out right only if
    // they are sorted.
    w.set("zeta", 1).set("alpha", "a").set("mid", Json::array({true, nullptr})).set("empty", Json::object());
    const Json json = std::move(w).json();
    EXPECT_EQ(encodeJson(json), R"({"alpha":"a","empty":{},"mid":[true,null],"zeta":1})");
    EXPECT_EQ(encodeJson(json, JsonStyle::pretty), "{\n  \"alpha\": \"a\",\n  \"empty\": {},\n  \"mid\": [\n "
                                                   "   true,\n    null\n  ],\n  \"zeta\": 1\n}");
    // Non-ASCII text is written as UTF-8, not escaped.
    EXPECT_EQ(encodeJson(Json("此刻")), "\"此刻\"");
}

TEST(JsonEncoding, RefusesTextThatIsNotUtf8)
{
    // The bytes 0xff and 0xfe never occur in UTF-8. The check belongs to encoding, since the tree
    // itself can be built with such a string.
    EXPECT_THROW(encodeJson(Json{{"title", std::string("\xff\xfe")}}), JsonEncodingError);
}

TEST(JsonParsing, RejectsMalformedBytes)
{
    // std::string rather than const char* lets a case contain a NUL. The two NUL cases pass their
    // length explicitly: the object takes 7 bytes, so 8 includes the NUL and 15 also includes the
    // 7 letters after it.
    const std::string cases[] = {
        "",
        " ",
        "{",
        "[1,]",
        R"({"a":1,})",
        "{'a':1}",
        "nul",
        "NaN",
        "Infinity",
        "01",
        "1 2",
        R"({"a":1}x)",
        "\"\xff\"",             // invalid byte
        "\"\xc3\"",             // truncated sequence
        "\"\xc0\xaf\"",         // overlong encoding
        "\"\xed\xa0\x80\"",     // encoded surrogate
        "\"\xf4\x90\x80\x80\"", // beyond U+10FFFF
        R"("\ud800")",          // lone surrogate escape
        "\"tab\there\"",        // control character in a string
        std::string(100000, '['),
        std::string(600, '[') + std::string(600, ']'),
        std::string("{\"a\":1}\0", 8), // a NUL must not end the input early
        std::string("{\"a\":1}\0garbage", 15),
    };
    for (const std::string& bytes : cases) {
        // The failure message is cut to 40 bytes because one of the cases is 100000 bytes long.
        EXPECT_THROW(parseJson(bytes), JsonDecodingError) << bytes.substr(0, 40);
    }
    // Nesting 500 deep is accepted while the 600-deep case above is refused, so the depth limit
    // lies between them. The size is 1 because the outermost array holds one element.
    EXPECT_EQ(parseJson(std::string(500, '[') + std::string(500, ']')).size(), 1u);
}

// A document larger than the reader's limit is refused before it is parsed, with a reason that names the
// limit: parsing takes many times a document's size in memory.
TEST(JsonParsing, RefusesADocumentLargerThanItsLimit)
{
    // The text is 2 + 100 + 2 = 104 bytes long. A limit of 104 accepts it, so the limit is
    // inclusive, and a limit of 103 refuses it and appears in the message.
    const std::string small = "[\"" + std::string(100, 'x') + "\"]";
    EXPECT_EQ(parseJson(small, small.size()).size(), 1u);
    try {
        parseJson(small, small.size() - 1);
        ADD_FAILURE() << "a document over its limit was parsed";
    } catch (const JsonDecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("larger than the 103-byte limit"), std::string::npos)
            << error.what();
    }
    // One quote, maximumJsonBytes - 1 letters and one quote make the default limit plus one byte.
    const std::string large = "\"" + std::string(maximumJsonBytes - 1, 'x') + "\"";
    EXPECT_THROW(parseJson(large), JsonDecodingError);
    // Cutting the last letter and the closing quote, then adding the quote again, leaves exactly
    // maximumJsonBytes bytes.
    const std::string atTheLimit = large.substr(0, large.size() - 2) + "\"";
    EXPECT_TRUE(parseJson(atTheLimit).is_string());
}

TEST(JsonParsing, SurvivesArbitraryBytes)
{
    // The fixed seed gives the same byte sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::string seed = R"({"a":[1,2.5,"x\u00e9",true,null],"b":{"c":-3}})";
    for (int i = 0; i < 3000; ++i) {
        std::string bytes = seed;
        for (int k = 0; k < 3; ++k) {
            // The same position may be drawn more than once, so up to three bytes differ from the
            // seed text.
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        }
        try {
            // JsonDecodingError is the one accepted outcome besides success. A JsonEncodingError
            // from encodeJson is not caught and fails the test, which is how the rule that parsed
            // input can be encoded again is enforced.
            const Json json = parseJson(bytes);
            encodeJson(json); // whatever parses also encodes
        } catch (const JsonDecodingError&) {
        }
    }
}

TEST(JsonIntegers, UnsignedSixtyFourBitValuesAreExact)
{
    // The maximum, 18446744073709551615, does not fit a signed 64-bit integer, so it shows that
    // the value stays unsigned through writing, parsing and reading.
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    const std::string bytes = encodeJson(JsonWriter().set("seed", max).json());
    EXPECT_EQ(bytes, R"({"seed":18446744073709551615})");
    EXPECT_EQ(JsonReader(parseJson(bytes)).required<std::uint64_t>("seed"), max);
    // 2^53 + 1 would change through a double.
    EXPECT_EQ(JsonReader(parseJson(R"({"n":9007199254740993})")).required<std::uint64_t>("n"),
              9007199254740993u);

    // An integer must be written as one: 1.0 and 1e3 are refused although their values are whole.
    // Each text is valid JSON, so the error comes from the reader and not from parseJson.
    const char* rejected[] = {
        R"({"n":18446744073709551616})", // 2^64
        R"({"n":-1})",
        R"({"n":1.5})",
        R"({"n":1.0})",
        R"({"n":1e3})",
        R"({"n":"1"})",
        R"({"n":true})",
    };
    for (const char* text : rejected) {
        const Json json = parseJson(text);
        EXPECT_EQ(decodingErrorPath([&] { JsonReader(json).required<std::uint64_t>("n"); }), "n") << text;
    }
}

TEST(JsonIntegers, SignedAndNarrowRanges)
{
    const Json json =
        parseJson(R"({"min":-9223372036854775808,"over":9223372036854775808,"big":2147483648,"h":23})");
    const JsonReader r(json);
    EXPECT_EQ(r.required<std::int64_t>("min"), std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(r.required<std::int64_t>("over"), JsonDecodingError);
    EXPECT_THROW(r.required<int>("big"), JsonDecodingError);
    EXPECT_EQ(r.required<std::int64_t>("big"), 2147483648);
    EXPECT_EQ(r.required<int>("h"), 23);
    EXPECT_THROW(r.required<std::uint8_t>("big"), JsonDecodingError);
}

TEST(JsonReading, StrictTypesNameTheKey)
{
    const Json json = parseJson(R"({"b":1,"d":"3","s":5,"t":"true","n":null,"o":[]})");
    // The second argument becomes the first part of each path, so key "b" is reported as
    // settings.b.
    const JsonReader r(json, "settings");
    EXPECT_EQ(decodingErrorPath([&] { r.required<bool>("b"); }), "settings.b");
    EXPECT_EQ(decodingErrorPath([&] { r.required<double>("d"); }), "settings.d");
    EXPECT_EQ(decodingErrorPath([&] { r.required<std::string>("s"); }), "settings.s");
    EXPECT_EQ(decodingErrorPath([&] { r.required<bool>("t"); }), "settings.t");
    EXPECT_EQ(decodingErrorPath([&] { r.required<bool>("n"); }), "settings.n"); // null is missing
    EXPECT_EQ(decodingErrorPath([&] { r.required<bool>("absent"); }), "settings.absent");
    EXPECT_EQ(decodingErrorPath([&] { r.object("o"); }), "settings.o");
    // The reader's constructor itself refuses a value that is not an object. No key is involved
    // yet, so the path is just the one passed in.
    EXPECT_EQ(decodingErrorPath([&] { JsonReader(parseJson("[]"), "doc"); }), "doc");
    EXPECT_NE(
        decodingErrorMessage([&] { r.required<std::string>("s"); }).find("expected string, found integer"),
        std::string::npos);
    // Doubles take integers.
    EXPECT_EQ(JsonReader(parseJson(R"({"m":40})")).required<double>("m"), 40.0);
}

TEST(JsonReading, OptionalAndLenientValues)
{
    const Json json = parseJson(R"({"present":true,"null":null,"wrong":"yes"})");
    // The three ways to read a key that may be missing differ in what they forgive. optional and
    // optionalOr treat null like an absent key but throw on a wrong type, while lenient falls back
    // to its default for a wrong type too.
    const JsonReader r(json);
    EXPECT_EQ(r.optional<bool>("present"), true);
    EXPECT_EQ(r.optional<bool>("null"), std::nullopt);
    EXPECT_EQ(r.optional<bool>("absent"), std::nullopt);
    EXPECT_EQ(decodingErrorPath([&] { r.optional<bool>("wrong"); }), "wrong");
    EXPECT_EQ(r.optionalOr<bool>("null", true), true);
    EXPECT_THROW(r.optionalOr<bool>("wrong", true), JsonDecodingError);
    EXPECT_EQ(r.lenient<bool>("wrong", false), false);
    EXPECT_EQ(r.lenient<bool>("absent", true), true);
    EXPECT_EQ(r.lenient<bool>("present", false), true);
    // contains follows the same rule: a null value counts as absent, while a value of an
    // unexpected type counts as present.
    EXPECT_FALSE(r.contains("null"));
    EXPECT_TRUE(r.contains("wrong"));
}

TEST(JsonReading, DatesAreIsoTextsWithWholeSeconds)
{
    // Writing drops the .9, so the date read back is the whole second. Reading does keep a
    // fraction that the text has, as "f" below shows with .5.
    const Json written = JsonWriter().set("at", Date{758622600.9}).json();
    EXPECT_EQ(encodeJson(written), R"({"at":"2025-01-15T08:30:00Z"})");
    EXPECT_EQ(JsonReader(written).required<Date>("at"), Date{758622600});

    const Json json = parseJson(R"({"a":"2025-01-15T09:30:00+01:00","f":"2025-01-15T08:30:00.5Z",)"
                                R"("bad":"2025-01-15","num":758622600})");
    const JsonReader r(json);
    EXPECT_EQ(r.required<Date>("a"), Date{758622600});
    EXPECT_EQ(r.required<Date>("f"), Date{758622600.5});
    EXPECT_NE(decodingErrorMessage([&] { r.required<Date>("bad"); }).find("bad: not an ISO 8601 date"),
              std::string::npos);
    EXPECT_EQ(decodingErrorPath([&] { r.required<Date>("num"); }), "num");

    try {
        // The writer refuses the date as soon as it is set, before encodeJson is called, and can
        // therefore name the key.
        JsonWriter().set("closedAt", Date{nan});
        ADD_FAILURE() << "a NaN date was written";
    } catch (const JsonEncodingError& error) {
        EXPECT_EQ(error.keyPath(), "closedAt");
    }
}

TEST(JsonRecords, RoundTripAndNameTheFailingElement)
{
    Entry open;
    open.id = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    open.at = Date{758622600};
    open.seed = std::numeric_limits<std::uint64_t>::max();
    open.minutes = 12.5;
    // The copy differs from the open entry in closedAt and mood, so the list covers both an absent
    // and a present optional. 758626200 is 3600 seconds after "at", which is 09:30Z.
    Entry closed = open;
    closed.closedAt = Date{758626200};
    closed.mood = Mood::restless;

    // The vector is coded through the Entry specialization, one element at a time.
    const Json list = toJson(std::vector<Entry>{open, closed});
    const std::string bytes = encodeJson(list);
    // An absent optional is left out, never null.
    EXPECT_EQ(bytes.find("null"), std::string::npos);
    EXPECT_EQ(list[0].count("closedAt"), 0u);
    EXPECT_EQ(list[1]["closedAt"], "2025-01-15T09:30:00Z");
    EXPECT_EQ(list[1]["mood"], "restless");

    const auto back = fromJson<std::vector<Entry>>(parseJson(bytes), "entries");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].id, closed.id);
    EXPECT_EQ(back[1].closedAt, closed.closedAt);
    EXPECT_EQ(back[0].closedAt, std::nullopt);
    EXPECT_EQ(back[1].mood, Mood::restless);
    EXPECT_EQ(back[0].seed, open.seed);

    struct Case {
        const char* key;
        Json value;
        const char* path;
    };
    // Each value breaks one field of the second entry, so the path must have index 1. The null for
    // "at" counts as missing, which a required field does not allow.
    const Case broken[] = {
        {"mood", "sleepy", "entries[1].mood"},   {"id", "not-an-id", "entries[1].id"},
        {"closedAt", 5, "entries[1].closedAt"},  {"seed", -1, "entries[1].seed"},
        {"minutes", "12", "entries[1].minutes"}, {"isImportant", 1, "entries[1].isImportant"},
        {"at", nullptr, "entries[1].at"},
    };
    for (const Case& c : broken) {
        // Parsing anew for each case undoes the previous change, so one broken field at a time is
        // tested.
        Json changed = parseJson(bytes);
        changed[1][c.key] = c.value;
        EXPECT_EQ(decodingErrorPath([&] { fromJson<std::vector<Entry>>(changed, "entries"); }), c.path)
            << c.key;
    }
    // The unknown enumeration text is named in the message.
    Json sleepy = parseJson(bytes);
    sleepy[0]["mood"] = "sleepy";
    EXPECT_NE(decodingErrorMessage([&] { fromJson<std::vector<Entry>>(sleepy); }).find("\"sleepy\""),
              std::string::npos);
    // Unknown keys are ignored; a null optional reads as absent.
    Json extra = parseJson(bytes);
    extra[1]["writtenBy"] = "someone";
    extra[1]["closedAt"] = nullptr;
    EXPECT_EQ(fromJson<std::vector<Entry>>(extra)[1].closedAt, std::nullopt);
}

TEST(JsonRecords, EnumerationReadersAndWriters)
{
    JsonWriter w;
    // An empty optional enumeration writes no key, so the expected object holds "mood" alone.
    w.setEnum("mood", Mood::restless, toString).setOptionalEnum("other", std::optional<Mood>{}, toString);
    const Json json = std::move(w).json();
    EXPECT_EQ(encodeJson(json), R"({"mood":"restless"})");
    const JsonReader r(json);
    EXPECT_EQ(r.requiredEnum("mood", parseMood), Mood::restless);
    EXPECT_EQ(r.optionalEnum("other", parseMood), std::nullopt);
    const Json bad = parseJson(R"({"mood":"Calm"})");
    // optionalEnum tolerates a missing key but not an unknown text: the capital C makes "Calm" an
    // error that quotes the text.
    EXPECT_NE(decodingErrorMessage([&] {
                  JsonReader(bad).optionalEnum("mood", parseMood);
              }).find("mood: unknown value \"Calm\""),
              std::string::npos);
}

TEST(JsonRecords, EnumKeyedMapsAreAlternatingArrays)
{
    using Weights = std::map<Mood, double>;
    // std::map orders its keys by enumerator value, so calm comes first in the array although
    // restless is listed first here.
    const Weights map{{Mood::restless, 2.5}, {Mood::calm, 1}};
    const Json json = toJson(map);
    EXPECT_EQ(encodeJson(json), R"(["calm",1.0,"restless",2.5])");
    EXPECT_EQ(fromJson<Weights>(json), map);
    // When a key occurs twice, the later pair replaces the earlier one, so calm ends as 3.
    EXPECT_EQ(fromJson<Weights>(parseJson(R"(["calm",1,"calm",3])")).at(Mood::calm), 3.0);

    struct Case {
        const char* text;
        const char* path;
    };
    // An error in one element is reported at its array position, with keys at even and values at
    // odd indexes: the bad key is weights[0], the bad value weights[1]. An odd number of elements
    // or an object is an error of the whole value and has no index.
    const Case broken[] = {
        {R"(["calm",1,"restless"])", "weights"},
        {R"(["sleepy",1])", "weights[0]"},
        {R"(["calm","x"])", "weights[1]"},
        {R"({"calm":1})", "weights"},
    };
    for (const Case& c : broken) {
        EXPECT_EQ(decodingErrorPath([&] { fromJson<std::map<Mood, double>>(parseJson(c.text), "weights"); }),
                  c.path)
            << c.text;
    }

    // Text keys stay a JSON object.
    using Named = std::map<std::string, int>;
    const Named named{{"b", 2}, {"a", 1}};
    EXPECT_EQ(encodeJson(toJson(named)), R"({"a":1,"b":2})");
    EXPECT_EQ(fromJson<Named>(toJson(named)), named);
}

} // namespace
