/*
 * Checks how focus protection rules are cleaned, applied, stored and read back. A table drives the
 * domain cleaning directly, while the other two tests go through a launched model. One saves
 * edited rules and compares the model's value, the configuration given to the fixture's protection
 * and the decoded stored bytes. The other puts unreadable bytes into the defaults before launch,
 * since the model reads them as it starts.
 */
#include "velmora/app/AppModelFixture.hpp"

#include "support/doubles/LogCapture.hpp"

namespace {

using app_test::ModelFixture;
using velmora::FocusProtectionRules;

TEST(FocusProtectionRules, AnEntryGivesTheBareHostItNamesOrNone)
{
    struct Row {
        const char* entry;
        std::optional<std::string> host;
    };
    // The second row loses its outer blanks, one leading "*.", the path and the query, and is
    // lower-cased to example.com. Only one wildcard label is taken off, so "*.*.example.com" gives
    // no host.
    const Row rows[] = {
        {"example.com", "example.com"},
        {"  *.Example.COM/path?q=1 \n", "example.com"},
        {"https://user@news.example.org:8443/a", "news.example.org"},
        {"example.com:8080/x", "example.com"},
        {"localhost:3000", "localhost"},
        {"example.com.", "example.com"},
        {"HTTP://Shop.Example.com", "shop.example.com"},
        {"mailto:a@b.com", std::nullopt}, // names a mailbox, not b.com
        {"file:/etc/hosts", std::nullopt},
        {"file:///etc/hosts", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"ftp://example.com", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"*.*.example.com", std::nullopt},
        {"exa mple.com", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FocusProtectionRules::normalizeDomain(row.entry), row.host) << row.entry;
    }
}

TEST(FocusProtectionRules, SavingStoresTheRulesNormalisedAndSortedAndAppliesThem)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    FocusProtectionRules rules;
    rules.enabled = true;
    // Four entries become two: the empty one is dropped, the repeated one kept once and the blanks
    // trimmed. Capitals stay, unlike in domains.
    rules.blockedBundleIDs = {"  org.Gnome.Maps.desktop ", "", "firefox.desktop", "firefox.desktop"};
    rules.blockedDomains = {"www.Video.com/watch", "mailto:a@b.com", "*.news.org", "news.org"};
    model->protectionRules = rules;
    // Forgets configurations recorded so far, so the count of one below belongs to the save alone.
    fixture.protection->configured.clear();
    model->saveProtectionRules();

    const auto& saved = model->protectionRules.get();
    EXPECT_EQ(saved.blockedBundleIDs,
              (std::vector<std::string>{"firefox.desktop", "org.Gnome.Maps.desktop"}));
    EXPECT_EQ(saved.blockedDomains, (std::vector<std::string>{"news.org", "www.video.com"}));
    ASSERT_EQ(fixture.protection->configured.size(), 1u);
    EXPECT_EQ(fixture.protection->configured[0], saved);
    const auto stored = fixture.defaults->dataValue("protectionRules");
    ASSERT_TRUE(stored);
    EXPECT_EQ(FocusProtectionRules::decode(*stored).value(), saved);
}

// Stored rules the program cannot read leave protection at its defaults, and the log says why they were
// refused, so a damaged preference is not silently forgotten.
TEST(FocusProtectionRules, StoredRulesThatCannotBeReadAreLoggedWithTheReason)
{
    struct Row {
        const char* stored;
        const char* reason;
    };
    const Row rows[] = {
        {"not json", "syntax error"},
        {"[]", "not an object"},
        {R"({"enabled":"yes"})", "enabled: not a Boolean"},
        {R"({"blockedDomains":"example.org"})", "blockedDomains: not a list"},
    };
    for (const Row& row : rows) {
        ModelFixture fixture;
        fixture.defaults->setData("protectionRules", row.stored);
        // Must exist before the launch, which is when the refusal is logged.
        const kit::LogCapture log;
        auto model = fixture.launch();
        EXPECT_EQ(model->protectionRules.get(), FocusProtectionRules{}) << row.stored;
        const auto lines = log.matching("focus protection rules unreadable");
        // Exactly one line per refusal; stopping here also keeps front() off an empty list.
        ASSERT_EQ(lines.size(), 1u) << row.stored;
        EXPECT_NE(lines.front().message.find(row.reason), std::string::npos)
            << row.stored << ": " << lines.front().message;
    }
}

} // namespace
