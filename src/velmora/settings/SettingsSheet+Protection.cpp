// The focus-protection section: the switch, the blocked applications and websites, the browsers whose
// tabs are checked, and the one-line status.
#include "velmora/settings/SettingsSheet.hpp"

#include "kit/desktop/services/DesktopApplications.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/FocusProtectionController.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/settings/SettingsSection.hpp"
#include "velmora/settings/SettingsSheetScope.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

// Both views point at string literals, which last as long as the program, so the table owns no
// memory and can be constexpr.
struct SupportedBrowser {
    std::string_view id;
    std::string_view name;
};

// The browsers focus protection asks about on this desktop, by desktop file ID, in the order shown.
constexpr std::array<SupportedBrowser, 3> supportedBrowsers{{{"google-chrome.desktop", "Chrome"},
                                                             {"microsoft-edge.desktop", "Edge"},
                                                             {"brave-browser.desktop", "Brave"}}};

// The button shows just a symbol, so the tooltip text also serves as its accessible label. Callers
// build `identifier` from the entry itself, which tells the buttons of different rows apart.
kit::View removeButton(const std::string& tooltip, const std::string& identifier,
                       std::function<void()> action)
{
    using namespace kit;
    return Button(SymbolImage("minus.circle").frame(13, 13), std::move(action))
        .buttonStyle(PlainButtonStyle())
        .foregroundColor(DazirTheme::muted())
        .help(tooltip)
        .accessibilityLabel(tooltip)
        .accessibilityIdentifier(identifier);
}

// Removes every entry equal to `entry` from one list of the rules, keeping the order of the others.
void removeEntry(AppModel& model, std::vector<std::string> FocusProtectionRules::*list,
                 const std::string& entry)
{
    // The edit is made on a copy and assigned back whole, so the model gets one finished set of
    // rules. The sheet watches that value with onChange and saves it from there, which is why no
    // save is called here.
    FocusProtectionRules rules = model.protectionRules.get();
    // `list` is a pointer to member, so the same code serves the applications and the websites. An
    // entry that is already gone erases nothing.
    std::erase(rules.*list, entry);
    model.protectionRules = rules;
}

// The spacer between the two views keeps the remove buttons aligned at the trailing edge, however
// long the labels are.
kit::View listRow(kit::View label, kit::View remove)
{
    using namespace kit;
    return HStack(VAlign::center, std::nullopt, {label, Spacer(), remove}).padding(EdgeInsets{3, 0, 3, 0});
}

// Lists the blocked applications by display name, but keys each row, its button and its removal by
// the stored identifier. Two applications with the same name therefore remain separate rows.
kit::View applicationRows(const std::shared_ptr<AppModel>& model)
{
    using namespace kit;
    const auto& ids = model->protectionRules.get().blockedBundleIDs;
    // An empty list gets a note in its place, so the heading above it doesn't stand over a blank
    // space.
    if (ids.empty())
        return SettingsSection::note(L10n::text("还没有选择应用"), 12);
    std::vector<View> rows;
    // The row's identity is the identifier and not its position, so removing one row leaves the
    // identity of the others as it was.
    for (const std::string& id : ids)
        rows.push_back(listRow(Text(SettingsSheet::applicationName(*model->subsystems().applications, id))
                                   .font(Font::system(13)),
                               removeButton(L10n::text("移除这个应用"), "removeApp-" + id,
                                            [model, id] {
                                                // Runs on a later click and replaces the list this
                                                // loop walks, so the closure holds its own copy of
                                                // `id` and a shared pointer to the model.
                                                removeEntry(*model, &FocusProtectionRules::blockedBundleIDs,
                                                            id);
                                            }))
                           .id(id));
    return VStack(HAlign::leading, 0, std::move(rows));
}

// The draft text lives in the model and the error in the sheet's state. The field edits the first
// through its binding, and submitting it sets the second.
kit::View websiteField(const SettingsSheet::Scope& scope)
{
    using namespace kit;
    const auto model = scope.model;
    const auto error = scope.domainError;
    // Submitting the field and clicking the button share this closure. The result is stored either
    // way: a message when the draft is refused, an empty string when it is accepted, which clears
    // an earlier error.
    const auto add = [model, error] { error.set(SettingsSheet::addDomain(*model)); };
    return HStack(VAlign::center, 8,
                  {TextField(L10n::text("输入域名或网址，例如 example.com"),
                             modelBinding(model, &AppModel::settingsDomainDraft))
                       .font(Font::system(12))
                       .onSubmit(add)
                       .accessibilityIdentifier("blockedDomainField"),
                   Button(L10n::text("添加"), add)
                       .buttonStyle(PlainButtonStyle())
                       .foregroundColor(DazirTheme::sea())
                       .accessibilityIdentifier("addBlockedDomain")})
        .padding(12)
        .background(Shape::rectangle().fill(Color::white(0.035)))
        .clipShape(Shape::roundedRectangle(9, CornerStyle::continuous));
}

// Starts with the note on what is checked, then adds one row for each supported browser with its
// permission and a button to ask for it. protectionSettings calls this just when at least one
// website is blocked.
kit::View browserRows(const SettingsSheet::Scope& scope)
{
    using namespace kit;
    std::vector<View> rows{
        SettingsSection::note(
            L10n::text("仅检查以下浏览器当前打开的标签，命中名单时暂时遮住浏览器；不拦截网络或后台页面。"
                       "Linux 上暂时无法读取浏览器的活动标签，网站名单目前不会生效。"),
            11, 4)
            .accessibilityIdentifier("browsersNote")};
    const auto protection = scope.protection;
    // Without a controller there are no states to read. The empty map then sends each browser
    // through the same path as one that has no entry yet.
    const auto states = protection ? protection->browserPermissionStates.get()
                                   : std::map<std::string, BrowserPermissionState>{};
    for (const auto& browser : supportedBrowsers) {
        const std::string id(browser.id);
        const auto found = states.find(id);
        // A browser missing from the map becomes nullopt, which browserPermissionLabel treats like
        // notChecked.
        const std::optional<BrowserPermissionState> state =
            found == states.end() ? std::nullopt : std::optional(found->second);
        rows.push_back(HStack(VAlign::center, 8,
                              {Text(std::string(browser.name)).font(Font::system(12)), Spacer(),
                               Text(L10n::text(SettingsSheet::browserPermissionLabel(state)))
                                   .font(Font::system(11))
                                   .foregroundColor(DazirTheme::muted())
                                   .accessibilityIdentifier("browserPermission-" + id),
                               Button(L10n::text("授权"),
                                      [protection, id] {
                                          // The button is drawn even without a controller; a click
                                          // then does nothing.
                                          if (protection)
                                              protection->requestBrowserPermission(id);
                                      })
                                   .buttonStyle(PlainButtonStyle())
                                   .foregroundColor(DazirTheme::sea())
                                   .accessibilityIdentifier("authorizeBrowser-" + id)})
                           .id(id));
    }
    return VStack(HAlign::leading, 8, std::move(rows));
}

} // namespace

// Falls back to the identifier itself when the lookup finds nothing, so a blocked application that
// is no longer installed still has a readable row from which it can be removed.
std::string SettingsSheet::applicationName(const kit::DesktopApplications& applications,
                                           const std::string& identifier)
{
    if (const auto entry = applications.byIdentifier(identifier))
        return entry->applicationName;
    return identifier;
}

// Returns the Chinese source text, which the caller still has to pass through L10n::text. A
// missing state gets the same label as notChecked.
std::string SettingsSheet::browserPermissionLabel(std::optional<BrowserPermissionState> state)
{
    switch (state.value_or(BrowserPermissionState::notChecked)) {
    case BrowserPermissionState::notChecked:
        return "尚未授权";
    case BrowserPermissionState::notRunning:
        return "先打开此浏览器";
    case BrowserPermissionState::needsPermission:
        return "需要自动化授权";
    case BrowserPermissionState::denied:
        return "自动化权限被拒绝";
    case BrowserPermissionState::authorized:
        return "已获自动化授权";
    case BrowserPermissionState::unavailable:
        return "当前无法读取活动标签";
    }
    // The switch names its cases and has no default, so a compiler can warn when a new state is
    // left out. This line covers a value outside those cases.
    return "尚未授权";
}

// Returns the message to show, or an empty string when the draft was accepted. The message is
// source text, and protectionSettings resolves it for the current language when it draws the error
// line.
std::string SettingsSheet::addDomain(AppModel& model)
{
    // On failure the draft stays in the field, so the user can correct it instead of typing it
    // again.
    const auto host = FocusProtectionRules::normalizeDomain(model.settingsDomainDraft.get());
    if (!host)
        return "请输入一个可识别的域名或网址。";
    FocusProtectionRules rules = model.protectionRules.get();
    // The comparison uses the normalized host, the same form that is stored. If the draft
    // normalizes to a host already in the list, the rules aren't assigned at all, so a duplicate
    // causes no change to observe or save.
    if (std::find(rules.blockedDomains.begin(), rules.blockedDomains.end(), *host) ==
        rules.blockedDomains.end()) {
        rules.blockedDomains.push_back(*host);
        model.protectionRules = rules;
    }
    // A new host and a duplicate both arrive here: the field is cleared and no error is reported,
    // since the website is blocked in either case.
    model.settingsDomainDraft = std::string();
    return "";
}

// Builds the fixed rows first and then appends those that depend on the current rules. On screen
// the order is switch, applications, website field, error, blocked websites, browsers and status.
kit::View SettingsSheet::protectionSettings(const Scope& scope)
{
    using namespace kit;
    const auto& model = scope.model;
    const FocusProtectionRules& rules = model->protectionRules.get();
    // The switch is one flag inside the rules value, so the setter copies the rules, changes the
    // flag and assigns them back. It reads them at the moment of the click, which keeps list
    // entries added since the section was drawn.
    const Binding<bool> enabled{[model] { return model->protectionRules.get().enabled; },
                                [model](bool on) {
                                    FocusProtectionRules changed = model->protectionRules.get();
                                    changed.enabled = on;
                                    model->protectionRules = changed;
                                }};
    std::vector<View> rows{
        SettingsSection::divider(),
        Toggle(Text(L10n::text("工作时，挡住容易分心的去处")).font(Font::system(14, FontWeight::medium)),
               enabled)
            .accessibilityIdentifier("protectionEnabled"),
        SettingsSection::note(
            L10n::text("只在工作计时期间生效；暂停、休息或收工后解除。名单由你决定，随时可以退出。"), 12, 4),
        HStack(VAlign::center, std::nullopt,
               {Text(L10n::text("应用")).font(Font::system(13, FontWeight::medium)), Spacer(),
                Button(L10n::text("选择应用…"), [model] { model->chooseBlockedApplications(); })
                    .buttonStyle(PlainButtonStyle())
                    .foregroundColor(DazirTheme::sea())
                    .accessibilityIdentifier("chooseBlockedApplications")}),
        applicationRows(model),
        Text(L10n::text("网站")).font(Font::system(13, FontWeight::medium)).padding(EdgeInsets{5, 0, 0, 0}),
        websiteField(scope),
    };
    // Appended right after the website field, so the message appears directly below the input it
    // refers to. An empty string means there is no error and adds no row.
    if (const std::string error = scope.domainError.get(); !error.empty())
        rows.push_back(Text(L10n::resolveStatus(error, 0))
                           .font(Font::system(11))
                           .foregroundColor(DazirTheme::sand())
                           .accessibilityIdentifier("domainError"));
    // The `domain-` prefix sets the identity of these rows apart from the application rows, which
    // use the bare identifier.
    for (const std::string& domain : rules.blockedDomains)
        rows.push_back(
            listRow(Text(domain).font(Font::system(12, FontWeight::regular, FontDesign::monospaced)),
                    removeButton(L10n::text("移除这个网站"), "removeDomain-" + domain,
                                 [model, domain] {
                                     removeEntry(*model, &FocusProtectionRules::blockedDomains, domain);
                                 }))
                .id("domain-" + domain));
    // Browser permissions matter for websites alone, so these rows appear with the first blocked
    // domain and go away with the last.
    if (!rules.blockedDomains.empty())
        rows.push_back(browserRows(scope));
    // Without a controller a fixed text takes the place of the live status, and both are resolved
    // for the current language in the same way.
    const std::string status =
        scope.protection ? scope.protection->status.get() : std::string("分心屏蔽未开启");
    rows.push_back(Text(L10n::resolveStatus(status, 0))
                       .font(Font::system(11))
                       .foregroundColor(DazirTheme::muted())
                       .accessibilityIdentifier("protectionStatus"));
    // Passing nullopt switches off the column's default size of 13, so a text without a font of
    // its own takes the size from its surroundings.
    return SettingsSection::column(15, std::move(rows), std::nullopt);
}

} // namespace velmora
