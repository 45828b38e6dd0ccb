/*
 * Pins down how the program picks its language and turns Chinese source texts into English ones.
 * The stored choice comes first; under the system choice the locale variables decide, and the
 * resolved language then determines whether the table is consulted or the Chinese key is shown as
 * it is. L10n is called through static functions, so each test that reads texts holds a Language
 * object, whose override supplies the suite, table and environment. The last test covers changing
 * the choice while listeners are subscribed.
 */
#include "kit/foundation/Defaults.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"

#include "tessavin/world/VelmoraInstance.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::AppLanguage;
using velmora::L10n;

// The entries are picked to collide and nest: two keys end in 已连接, 外层{0} can contain itself,
// {1}的{0} swaps its pieces, and Muse 2 is a key without Chinese. 没有译文 is left out on purpose, as
// the missing key.
const L10n::Catalog table = {
    {"开始专注", "Start focus"},
    {"已休息 {0} 分钟", "Rested {0} min"},
    {"{0}已连接", "{0} connected"},
    {"设备{0}已连接", "Device {0} connected"},
    {"外层{0}", "outer {0}"},
    {"核心", "core"},
    {"{1}的{0}", "{0} of {1}"},
    {"名称", "name"},
    {"设备", "device"},
    {"Muse 2", "Muse Two"},
    {"SDK 接触：", "SDK contact: "},
    {"良好", "good"},
};

// A suite in a fresh folder, the table above and a fixed environment, for one test.
struct Language {
    // Has to come before the defaults, which take its path, and so is also the last to be
    // destroyed.
    testing_support::TemporaryFolder folder;
    std::shared_ptr<kit::Defaults> defaults;
    std::unique_ptr<L10n::Override> override;

    explicit Language(kit::Environment::Variables environment = {{"LANG", "en_US.UTF-8"}},
                      L10n::Catalog catalog = table)
        : defaults(std::make_shared<kit::Defaults>("org.sorelle.velmora.tests", folder.path())),
          override(std::make_unique<L10n::Override>(defaults, std::move(catalog),
                                                    kit::Environment(std::move(environment))))
    {
    }
};

TEST(AppLanguage, RawValuesAndResolution)
{
    EXPECT_EQ(velmora::toString(AppLanguage::chinese), "zh-Hans");
    // Writing a language out and parsing it again must give the same language, or a stored choice
    // would change when read back.
    for (auto language : velmora::allAppLanguages) {
        EXPECT_EQ(velmora::parseAppLanguage(velmora::toString(language)), language);
    }
    EXPECT_FALSE(velmora::parseAppLanguage("fr"));

    struct Case {
        AppLanguage language;
        std::vector<std::string> preferred;
        std::string expected;
    };
    // An explicit choice ignores the preferred list. Under system only the first entry counts, so
    // en-GB before zh-CN gives English; a zh prefix in either case gives zh-Hans, and an empty
    // list or the too short "z" falls back to en.
    const Case cases[] = {
        {AppLanguage::chinese, {"en-US"}, "zh-Hans"},
        {AppLanguage::english, {"zh-CN"}, "en"},
        {AppLanguage::system, {}, "en"},
        {AppLanguage::system, {"zh-Hant-TW"}, "zh-Hans"},
        {AppLanguage::system, {"ZH-hk", "en"}, "zh-Hans"},
        {AppLanguage::system, {"en-GB", "zh-CN"}, "en"},
        {AppLanguage::system, {"z"}, "en"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velmora::resolved(c.language, c.preferred), c.expected);
    }
}

TEST(L10n, SystemLanguagesComeFromTheLocaleVariables)
{
    struct Case {
        kit::Environment::Variables variables;
        std::vector<std::string> expected;
    };
    // LC_ALL beats LC_MESSAGES, which beats LANG, and blank values count as unset. The encoding
    // and the @ part are dropped and the underscore becomes a hyphen, so zh_TW.UTF-8@radical gives
    // zh-TW. LANGUAGE replaces the result with its own list, skipping empty items.
    const Case cases[] = {
        {{}, {}},
        {{{"LANG", "C"}}, {}},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "zh_CN"}}, {}}, // LANGUAGE counts only outside the C locale
        {{{"LANG", "zh_CN.UTF-8"}}, {"zh-CN"}},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, {"en-GB"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "en_GB"}, {"LC_ALL", "zh_TW.UTF-8@radical"}}, {"zh-TW"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "zh_CN:en::fr"}}, {"zh-CN", "en", "fr"}},
        {{{"LANG", ""}, {"LC_ALL", ""}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(L10n::preferredLanguages(kit::Environment(c.variables)), c.expected);
    }
}

TEST(L10n, TheSuiteIsTheRunningInstancesOwn)
{
    using tessavin::VelmoraInstance;
    // A usable suite name in the environment is taken as it stands.
    EXPECT_EQ(L10n::defaultsSuiteName(kit::Environment(
                  kit::Environment::Variables{{"VELMORA_DEFAULTS_SUITE", "org.sorelle.velmora.check.a"}})),
              "org.sorelle.velmora.check.a");
    // Without an override the language is kept where every other preference of this instance is: a
    // development instance never writes into the released program's suite.
    const kit::Environment::Variables rows[] = {
        {},
        {{"VELMORA_DEFAULTS_SUITE", ""}},
        {{"VELMORA_DEVELOPMENT", "1"}},
        {{"VELMORA_DEFAULTS_SUITE", std::string(300, 'a')}}, // names no file
    };
    for (const auto& variables : rows) {
        const kit::Environment environment(variables);
        // Worked out from the kind of build and the same environment, so the rows hold for
        // released and development builds alike.
        const std::string running =
            VelmoraInstance::runningIdentifier(VelmoraInstance::builtAsReleased(), environment);
        SCOPED_TRACE(running);
        EXPECT_EQ(L10n::defaultsSuiteName(environment),
                  VelmoraInstance::resolve(running, environment, "/nowhere").defaultsSuiteName);
        // Together with the check above, this ties three values to each other: the suite of the
        // texts, the suite of the instance and the running identifier. An empty or overlong
        // override must not change that.
        EXPECT_EQ(L10n::defaultsSuiteName(environment), running);
        // A released build may use the formal identifier, so the check applies only to other
        // builds or when the development variable is set.
        if (!VelmoraInstance::builtAsReleased() || variables.contains("VELMORA_DEVELOPMENT")) {
            EXPECT_NE(L10n::defaultsSuiteName(environment), VelmoraInstance::formalBundleIdentifier);
        }
    }
}

TEST(L10n, TheStoredChoiceReadsAsTheThreeLanguages)
{
    Language setup;
    EXPECT_EQ(L10n::language(), AppLanguage::system); // absent
    // Only the exact texts "system" and "en" select those two; other stored text, even an empty
    // one or "EN", reads as Chinese.
    const std::pair<std::string, AppLanguage> cases[] = {
        {"system", AppLanguage::system}, {"en", AppLanguage::english}, {"zh-Hans", AppLanguage::chinese},
        {"fr-FR", AppLanguage::chinese}, {"", AppLanguage::chinese},   {"EN", AppLanguage::chinese},
    };
    for (const auto& [stored, language] : cases) {
        setup.defaults->setString("appLanguage", stored);
        EXPECT_EQ(L10n::language(), language) << stored;
    }
    setup.defaults->setBool("appLanguage", true); // not text: no stored choice
    EXPECT_EQ(L10n::language(), AppLanguage::system);
}

TEST(L10n, ChineseLooksNothingUpButStillFillsPlaceholders)
{
    // The second environment has an English LANG, but LANGUAGE overrides it, and its zh prefix is
    // matched without regard to case.
    for (auto environment : {kit::Environment::Variables{{"LANG", "zh_CN.UTF-8"}},
                             kit::Environment::Variables{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ZH_tw"}}}) {
        Language setup(environment);
        EXPECT_EQ(L10n::resolvedLanguage(), "zh-Hans");
        EXPECT_EQ(L10n::text("开始专注"), "开始专注");
        EXPECT_EQ(L10n::format("已休息 {0} 分钟", 5), "已休息 5 分钟");
        // The table has a key that fits this text, yet under Chinese it comes back untouched.
        EXPECT_EQ(L10n::resolveStatus("设备Muse 2已连接"), "设备Muse 2已连接");
    }
    // A stored choice outranks the locale: the environment asks for English, and the text still
    // stays Chinese.
    Language chosen(kit::Environment::Variables{{"LANG", "en_US.UTF-8"}});
    chosen.defaults->setString("appLanguage", "zh-Hans");
    EXPECT_EQ(L10n::text("开始专注"), "开始专注");
}

TEST(L10n, EnglishLooksUpAndAMissingKeyShowsItsChinese)
{
    Language setup;
    EXPECT_EQ(L10n::text("开始专注"), "Start focus");
    EXPECT_EQ(L10n::text("没有译文"), "没有译文");
    EXPECT_EQ(L10n::format("已休息 {0} 分钟", 5), "Rested 5 min");
    // A floating-point argument keeps its decimal part, so 3.0 prints as "3.0" where the integer 5
    // prints as "5". Text arguments go in untranslated, as the next lines show.
    EXPECT_EQ(L10n::format("已休息 {0} 分钟", 2.5), "Rested 2.5 min");
    EXPECT_EQ(L10n::format("已休息 {0} 分钟", 3.0), "Rested 3.0 min");
    EXPECT_EQ(L10n::format("已休息 {0} 分钟", std::string("几")), "Rested 几 min");
    // The missing key itself serves as the template; {1} has no argument and remains visible.
    EXPECT_EQ(L10n::format("没有译文 {0} {1}", "a"), "没有译文 a {1}");

    // The system choice with no preferred language is English too.
    Language none(kit::Environment::Variables{});
    // The first Language is still alive here; the newer override is the one that answers.
    EXPECT_EQ(L10n::text("开始专注"), "Start focus");
}

TEST(L10n, SubstituteFillsPlaceholdersByIndexAndLeavesTheRest)
{
    // The template is read once from left to right. A brace group is replaced only if it holds
    // plain digits naming an existing argument: {00} means 0, while a negative, empty or too large
    // number stays as written. In {{0}} just the inner group is filled, which leaves {a}.
    const std::tuple<std::string, std::vector<std::string>, std::string> cases[] = {
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"{2}", {"a"}, "{2}"},
        {"no placeholders", {"a"}, "no placeholders"},
        {"{0}", {}, "{0}"},
        {"{99999999999999999999}", {"a"}, "{99999999999999999999}"},
        {"{-1}{}{0{x}", {"a"}, "{-1}{}{0{x}"},
        {"{{0}}", {"a"}, "{a}"},
        {"{00}-{01}", {"a", "b"}, "a-b"},
        {"{0}", {"{1}"}, "{1}"}, // a filled-in argument is not filled again
    };
    for (const auto& [templateText, arguments, expected] : cases) {
        EXPECT_EQ(L10n::substitute(templateText, arguments), expected) << templateText;
    }
}

TEST(L10n, AnEnglishCountTakesTheSingularAtOneAndThePluralElsewhere)
{
    // The number before the first bar selects the argument, and its text selects the form: "1"
    // takes the first, while "0", "1.5" and "11" take the second. With arguments 3 and 1,
    // {1|day|days} looks at the 1 and gives "day", and {0|rest|rests} gives "rests".
    const std::tuple<std::string, std::vector<std::string>, std::string> cases[] = {
        {"{0} {0|round|rounds}", {"1"}, "1 round"},
        {"{0} {0|round|rounds}", {"2"}, "2 rounds"},
        {"{0} {0|round|rounds}", {"0"}, "0 rounds"},
        {"{0} {0|round|rounds}", {"1.5"}, "1.5 rounds"},
        {"{0} {0|round|rounds}", {"11"}, "11 rounds"},
        {"{1} {1|day|days}, {0} {0|rest|rests}", {"3", "1"}, "1 day, 3 rests"},
        {"{2|x|y}", {"1"}, "{2|x|y}"}, // no such argument: stays as written
        {"{0|one}", {"1"}, "{0|one}"}, // not a pair of forms
    };
    for (const auto& [templateText, arguments, expected] : cases) {
        EXPECT_EQ(L10n::substitute(templateText, arguments), expected) << templateText;
    }
}

// The shipped table's texts with counts, as the program fills them in English.
TEST(L10n, TheShippedEnglishTextsWithCountsReadRightAtOne)
{
    // Uses the shipped catalog in place of the small table, so a change to these English texts has
    // to be matched here.
    Language setup({{"LANG", "en_US.UTF-8"}}, L10n::catalog());
    EXPECT_EQ(L10n::format("{0} 天留下痕迹", 1), "1 day left a trace");
    EXPECT_EQ(L10n::format("{0} 天留下痕迹", 4), "4 days left a trace");
    // Each count picks its form independently: one round and one full rest are singular here, and
    // zero rests below is plural.
    EXPECT_EQ(L10n::format("{0} 轮 · {1} 分钟 · 完整休息 {2} 次", 1, 25, 1),
              "1 round · 25 min · 1 full rest");
    EXPECT_EQ(L10n::format("{0} 轮 · {1} 分钟 · 完整休息 {2} 次", 2, 50, 0),
              "2 rounds · 50 min · 0 full rests");
    EXPECT_EQ(L10n::format("这件事带了 {0} 天：", 1), "Carried for 1 day: ");
    EXPECT_EQ(L10n::format("适合 {0} 分钟", 1), "Fits 1 minute");
    EXPECT_EQ(L10n::format("开始这 {0} 分钟  →", 1), "Start this 1 minute  →");
    // The five counts are all 1, so each counted noun must be singular. The last two arguments are
    // the word "no" instead of a number, and the sentence has to read well with it.
    EXPECT_EQ(
        L10n::format("{0}：完成 {1} 轮（自评做到 {2}），重要成果 {3}，小事 {4}，休息 {5}，运动 {6}，冥想 {7}",
                     "Mon", 1, 1, 1, 1, 1, "no", "no"),
        "Mon: 1 round done (1 self-rated done), 1 important outcome, 1 small task, 1 rest, no exercise, no "
        "meditation");
    // In Chinese the key is the text: no forms to pick.
    Language chinese({{"LANG", "zh_CN.UTF-8"}}, L10n::catalog());
    EXPECT_EQ(L10n::format("{0} 天留下痕迹", 1), "1 天留下痕迹");
}

TEST(L10n, ResolveStatusRendersAssembledTextsPieceByPiece)
{
    Language setup;
    // A text is matched against whole keys and key patterns, and the captured pieces are resolved
    // in turn. 设备核心已连接 fits {0}已连接 and 设备{0}已连接; the longer key wins, leaving 核心 to become core.
    // In 设备的名称 the captures are {1} = 设备 and {0} = 名称, so the English order is reversed.
    const std::pair<std::string, std::string> cases[] = {
        {"Muse 2", "Muse Two"}, // a table key without Chinese
        {"Muse 3", "Muse 3"},   // no Chinese, no key
        {"核心", "core"},
        {"设备核心已连接", "Device core connected"}, // the longer of two matching keys wins
        {"核心已连接", "core connected"},
        {"设备甲已连接", "Device 甲 connected"}, // an unknown piece stays
        {"外层外层外层核心", "outer outer outer core"},
        {"外层外层外层外层核心", "outer outer outer outer 核心"}, // five levels: the last stays
        {"设备的名称", "name of device"},                         // pieces go where their numbers say
        {"SDK 接触：良好", "SDK contact: good"},
        {"SDK 接触：未知", "SDK contact: 未知"},
        {"完全陌生", "完全陌生"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(L10n::resolveStatus(text), expected) << text;
    }
    // The second argument is the starting depth. At 4 nothing more is looked up, the same limit
    // that leaves 核心 unchanged after four 外层 above, while after three it is reached at depth 3 and
    // translated.
    EXPECT_EQ(L10n::resolveStatus("核心", 4), "核心");
}

TEST(L10n, AMissingOrBrokenTableLeavesEverythingInChinese)
{
    // Parsing is all or nothing: a single value that is not text empties the whole table, even
    // though 核心 has a good entry beside it. Empty input, an array and a cut-off object give an
    // empty table too.
    for (const char* json : {"", "[]", "{\"开始专注\": 1, \"核心\": \"core\"}", "{\"开始专注\": \"Start\""}) {
        EXPECT_TRUE(L10n::parseCatalog(json).empty()) << json;
    }
    // English is still the resolved language here, but with no entries each lookup falls back to
    // its key, and placeholders are still filled.
    Language setup(kit::Environment::Variables{{"LANG", "en_US.UTF-8"}}, L10n::parseCatalog("not json"));
    EXPECT_EQ(L10n::text("开始专注"), "开始专注");
    EXPECT_EQ(L10n::resolveStatus("设备核心已连接"), "设备核心已连接");
    EXPECT_EQ(L10n::format("已休息 {0} 分钟", 5), "已休息 5 分钟");
}

TEST(AppLocalization, SettingStoresThenAnnouncesAndAnUnchangedChoiceDoesNothing)
{
    Language setup;
    // This object is shared across the process, so the override above must be in place before it
    // is used, to keep the choice in the temporary suite.
    auto& localization = velmora::AppLocalization::shared();
    std::vector<std::string> events;
    // Records the language as seen during the announcement. The expected "willChange:en" therefore
    // shows that the new choice is already stored when listeners are called, despite the signal's
    // name.
    auto willChange = localization.objectWillChange.subscribe(
        [&] { events.push_back("willChange:" + std::string(velmora::toString(localization.language()))); });
    auto changed =
        velmora::AppLocalization::appLanguageChanged().subscribe([&] { events.push_back("changed"); });

    // Choosing what is already in effect must not write: the key stays absent, and a later read
    // still means system.
    localization.setLanguage(AppLanguage::system); // nothing stored counts as system
    EXPECT_FALSE(setup.defaults->contains("appLanguage"));
    localization.setLanguage(AppLanguage::english);
    // The repeated choice is deliberate; it must add nothing to the events.
    localization.setLanguage(AppLanguage::english);
    EXPECT_EQ(setup.defaults->stringValue("appLanguage"), "en");
    EXPECT_EQ(L10n::text("开始专注"), "Start focus");
    localization.setLanguage(AppLanguage::chinese);
    EXPECT_EQ(L10n::text("开始专注"), "开始专注");

    // The comparison is between languages, not stored texts, so the unknown "fr" is neither
    // rewritten nor announced.
    setup.defaults->setString("appLanguage", "fr"); // reads as Chinese: choosing Chinese changes nothing
    localization.setLanguage(AppLanguage::chinese);
    EXPECT_EQ(setup.defaults->stringValue("appLanguage"), "fr");

    // Five calls yield two real changes, each announced first by objectWillChange and then by the
    // change notification.
    EXPECT_EQ(events,
              (std::vector<std::string>{"willChange:en", "changed", "willChange:zh-Hans", "changed"}));
    EXPECT_EQ(velmora::AppLocalization::appLanguageChangedName(), "org.sorelle.velmora.appLanguageChanged");
}

} // namespace
