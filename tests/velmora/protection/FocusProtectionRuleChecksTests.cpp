// The rules' checks that focus protection runs: which hosts are blocked, which screens a rest covers,
// how stored forms read back, and typed entries that must never crash the normaliser.
#include "velmora/app/FocusProtectionRules.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::FocusProtectionRules;

TEST(FocusProtectionRuleChecks, ABlockedEntryBlocksItsHostAndEverySubdomainOnly)
{
    FocusProtectionRules rules;
    EXPECT_FALSE(rules.blocks("video.com")) << "no entries: nothing is blocked";
    rules.blockedDomains = {" *.Video.com. ", "NEWS.example.org/path"};
    struct Row {
        const char* host;
        bool blocked;
    };
    // Blocking reaches down to subdomains and never up: neither "com" nor "example.org" is blocked
    // by an entry below it. Text that gives no host, such as an empty string or a mail address, is
    // not blocked.
    for (const auto& row : std::vector<Row>{{"video.com", true},
                                            {"VIDEO.COM", true},
                                            {"m.video.com", true},
                                            {"a.b.c.video.com", true},
                                            {"video.com.", true},
                                            {"myvideo.com", false},
                                            {"video.co", false},
                                            {"com", false},
                                            {"news.example.org", true},
                                            {"example.org", false},
                                            {"", false},
                                            {"not a host", false},
                                            {"mailto:x@video.com", false}}) {
        EXPECT_EQ(rules.blocks(row.host), row.blocked) << row.host;
    }
}

// The screens are numbered out of order on purpose. A rest on one screen takes the first in the
// list, 2, and not the lowest number, and covering all keeps the order given. Cover-all decides
// alone when it is set, whatever the automatic switch says.
TEST(FocusProtectionRuleChecks, ARestCoversNoneTheFirstOrEveryScreen)
{
    const std::vector<int> three{2, 1, 3};
    struct Row {
        bool automatic;
        bool coverAll;
        std::vector<int> expected;
    };
    for (const auto& row : std::vector<Row>{
             {false, false, {}}, {true, false, {2}}, {false, true, {2, 1, 3}}, {true, true, {2, 1, 3}}}) {
        FocusProtectionRules rules;
        rules.automaticFullScreenRest = row.automatic;
        rules.coverAllScreensDuringRest = row.coverAll;
        EXPECT_EQ(rules.restScreens(three), row.expected) << row.automatic << row.coverAll;
        EXPECT_TRUE(rules.restScreens(std::vector<int>{}).empty());
    }
}

TEST(FocusProtectionRuleChecks, StoredFormsReadLenientlyAboutKeysAndStrictlyAboutTypes)
{
    struct Row {
        const char* stored;
        std::optional<FocusProtectionRules> expected;
    };
    FocusProtectionRules coverAll;
    coverAll.coverAllScreensDuringRest = true;
    // A stored form that has cover-all but no automatic key reads back with both switches on. The
    // full form below stores the automatic switch as false, and that explicit value is kept.
    coverAll.automaticFullScreenRest = true;
    FocusProtectionRules full{true, {"firefox.desktop"}, {"video.com"}, false, true};
    const std::vector<Row> rows{
        {"{}", FocusProtectionRules{}},
        {R"({"coverAllScreensDuringRest":true})", coverAll},
        {R"({"enabled":true,"blockedBundleIDs":["firefox.desktop"],"blockedDomains":["video.com"],)"
         R"("automaticFullScreenRest":false,"coverAllScreensDuringRest":true,"later":{"x":1}})",
         full},
        {R"({"enabled":"true"})", std::nullopt},
        {R"({"blockedDomains":"video.com"})", std::nullopt},
        {R"({"blockedBundleIDs":[1]})", std::nullopt},
        {"[]", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
        {"{\"enabled\":tr", std::nullopt},
    };
    // A missing key takes its default and the unknown "later" is ignored, but one value of the
    // wrong type rejects the whole form. Broken or empty text also gives no rules, not default
    // ones.
    for (const auto& row : rows) {
        EXPECT_EQ(FocusProtectionRules::decode(row.stored).value(), row.expected) << row.stored;
    }
    EXPECT_EQ(FocusProtectionRules::decode(full.encode()).value(), full);
}

TEST(FocusProtectionRuleChecks, HostileEntriesGiveAPlainHostOrNoneAndNeverCrash)
{
    struct Row {
        std::string entry;
        std::optional<std::string> host;
    };
    // The entry with a zero byte is built with its length, 12, because a string made from the bare
    // literal would end at that byte and only "exa" would be tested.
    const std::vector<Row> rows{
        {"a@b.com", std::nullopt},         // a mailbox, not the website b.com
        {"user:pw@b.com/x", std::nullopt}, // a password too
        {"b.com/@x", "b.com"},             // an "@" in the path names no user
        {"https://a@b.com", "b.com"},      // an address the user wrote out in full keeps its host
        {std::string("exa\0mple.com", 12), std::nullopt},
        {"[::1]", "[::1]"},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"*.", std::nullopt},
        {"https://", std::nullopt},
        {"http://:80", std::nullopt},
    };
    for (const auto& row : rows) {
        // Only the first 40 characters go into the failure message.
        EXPECT_EQ(FocusProtectionRules::normalizeDomain(row.entry), row.host) << row.entry.substr(0, 40);
    }
    // Percent escapes and stray bytes: whatever comes back is a host without space, wildcard or control.
    for (const std::string& entry : std::vector<std::string>{
             std::string(10 * 1024, 'a') + ".com", std::string("\xff\xfe.com"), "%65xample.com",
             "ex%20ample.com", "ex%00ample.com", "%", "\xe4\xb8", "a\tb.com", "http://[::1", "http://[zz]/",
             "::::", "*.*", "https://*.a.com"}) {
        // Each of these entries may be refused or accepted, and no particular host is demanded.
        // The test asks that the call returns and that an accepted host is not empty and holds no
        // space, star, tab or line break.
        if (const auto host = FocusProtectionRules::normalizeDomain(entry)) {
            EXPECT_EQ(host->find_first_of(" *\t\n"), std::string::npos) << entry;
            EXPECT_FALSE(host->empty()) << entry;
        }
    }
}

} // namespace
