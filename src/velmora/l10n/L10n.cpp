#include "velmora/l10n/L10n.hpp"

#include "kit/foundation/Resources.hpp"
#include "tessavin/world/VelmoraInstance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

namespace velmora {

namespace {

// One text of the table that holds "{0}", cut at its placeholders, so a run-time text built from it can be
// recognised and its pieces rendered on their own.
struct DiagnosticTemplate {
    std::vector<std::string> literals; // one more than placeholders
    std::vector<long long> indices;    // the number in each placeholder, -1 when it does not fit
    std::string english;
};

struct Context {
    std::shared_ptr<kit::Defaults> defaults;
    L10n::Catalog catalog;
    kit::Environment environment;
    std::once_flag templatesBuilt;
    std::vector<DiagnosticTemplate> templates;

    Context(std::shared_ptr<kit::Defaults> d, L10n::Catalog c, kit::Environment e)
        : defaults(std::move(d)), catalog(std::move(c)), environment(std::move(e))
    {
    }
};

std::shared_ptr<Context> makeContext(kit::Environment environment, std::shared_ptr<kit::Defaults> defaults)
{
    if (!defaults) {
        try {
            defaults = std::make_shared<kit::Defaults>(L10n::defaultsSuiteName(environment), environment);
        } catch (const std::invalid_argument&) {
            // A suite name that cannot name a file: fall back to the running instance's own suite.
            defaults = std::make_shared<kit::Defaults>(
                tessavin::VelmoraInstance::runningIdentifier(tessavin::VelmoraInstance::builtAsReleased(),
                                                             environment),
                environment);
        }
    }
    auto bytes = kit::Resources::main().readText("Localizable.json");
    return std::make_shared<Context>(
        std::move(defaults), bytes ? L10n::parseCatalog(*bytes) : L10n::Catalog{}, std::move(environment));
}

std::mutex overrideMutex;
std::shared_ptr<Context> overrideContext;
// The running program's, while it lives; guarded by overrideMutex.
std::shared_ptr<Context> programContext;

// Where no program handed its own (a tool, a test of one part): no system languages and the development
// instance's suite, made at the first look-up.
const std::shared_ptr<Context>& unassembledContext()
{
    static const std::shared_ptr<Context> context =
        makeContext(kit::Environment(kit::Environment::Variables{}), nullptr);
    return context;
}

std::shared_ptr<Context> current()
{
    {
        std::lock_guard lock(overrideMutex);
        if (overrideContext) {
            return overrideContext;
        }
        if (programContext) {
            return programContext;
        }
    }
    return unassembledContext();
}

// A placeholder "{digits}" starting at `at`: its length and its number (nullopt when it does not fit).
std::optional<std::pair<std::size_t, std::optional<long long>>> placeholderAt(std::string_view text,
                                                                              std::size_t at)
{
    if (text[at] != '{') {
        return std::nullopt;
    }
    std::size_t end = at + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    if (end == at + 1 || end >= text.size() || text[end] != '}') {
        return std::nullopt;
    }
    long long number = 0;
    auto [pointer, error] = std::from_chars(text.data() + at + 1, text.data() + end, number);
    std::optional<long long> index;
    if (error == std::errc() && pointer == text.data() + end) {
        index = number;
    }
    return std::pair{end + 1 - at, index};
}

// A word form "{digits|one|other}" starting at `at` (English entries with counts): its length, the
// argument it counts and the two forms. The singular stands where that argument reads "1", the plural
// for every other count (0, 2, 1.5 …).
struct WordForm {
    std::size_t length = 0;
    long long index = -1;
    std::string_view one;
    std::string_view other;
};

std::optional<WordForm> wordFormAt(std::string_view text, std::size_t at)
{
    if (text[at] != '{') {
        return std::nullopt;
    }
    std::size_t bar = at + 1;
    while (bar < text.size() && text[bar] >= '0' && text[bar] <= '9') {
        ++bar;
    }
    if (bar == at + 1 || bar >= text.size() || text[bar] != '|') {
        return std::nullopt;
    }
    const std::size_t close = text.find('}', bar);
    const std::size_t second = text.find('|', bar + 1);
    if (close == std::string_view::npos || second == std::string_view::npos || second > close) {
        return std::nullopt;
    }
    WordForm form;
    auto [pointer, error] = std::from_chars(text.data() + at + 1, text.data() + bar, form.index);
    if (error != std::errc() || pointer != text.data() + bar) {
        return std::nullopt;
    }
    form.length = close + 1 - at;
    form.one = text.substr(bar + 1, second - bar - 1);
    form.other = text.substr(second + 1, close - second - 1);
    return form;
}

std::size_t characterCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool containsHanCharacter(std::string_view text)
{
    // U+3400…U+9FFF: the unified ideographs with extension A, three bytes in UTF-8 from E3 90 80 to E9 BF BF.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        auto lead = static_cast<unsigned char>(text[i]);
        auto second = static_cast<unsigned char>(text[i + 1]);
        auto third = static_cast<unsigned char>(text[i + 2]);
        if ((third & 0xC0) != 0x80 || (second & 0xC0) != 0x80) {
            continue;
        }
        unsigned codePoint = (lead & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
        if ((lead & 0xF0) == 0xE0 && codePoint >= 0x3400 && codePoint <= 0x9FFF) {
            return true;
        }
    }
    return false;
}

std::vector<DiagnosticTemplate> buildTemplates(const L10n::Catalog& catalog)
{
    std::vector<std::pair<const std::string*, const std::string*>> keys;
    for (const auto& [key, english] : catalog) {
        if (key.find("{0}") != std::string::npos) {
            keys.emplace_back(&key, &english);
        }
    }
    // Longest first, so a text that two keys match is read by the more specific one.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return characterCount(*a.first) > characterCount(*b.first);
    });
    std::vector<DiagnosticTemplate> templates;
    for (const auto& [key, english] : keys) {
        DiagnosticTemplate entry;
        entry.english = *english;
        std::string literal;
        for (std::size_t i = 0; i < key->size();) {
            if (auto placeholder = placeholderAt(*key, i)) {
                entry.literals.push_back(std::exchange(literal, {}));
                entry.indices.push_back(placeholder->second.value_or(-1));
                i += placeholder->first;
            } else {
                literal += (*key)[i++];
            }
        }
        entry.literals.push_back(literal);
        templates.push_back(std::move(entry));
    }
    return templates;
}

// Matches the whole text against the literals with lazily growing pieces between them, the first split
// found from the left being the one taken (as an anchored pattern with lazy groups would).
bool matchFrom(const DiagnosticTemplate& entry, std::string_view text, std::size_t position,
               std::size_t literal, std::vector<std::string_view>& captures)
{
    const std::string& expected = entry.literals[literal];
    const bool last = literal + 1 == entry.literals.size();
    if (literal == 0) { // anchored at the start
        if (!text.substr(position).starts_with(expected)) {
            return false;
        }
        return last ? position + expected.size() == text.size()
                    : matchFrom(entry, text, position + expected.size(), 1, captures);
    }
    if (last) { // anchored at the end: the piece runs up to the final literal
        if (text.size() < position + expected.size() || !text.ends_with(expected)) {
            return false;
        }
        captures.push_back(text.substr(position, text.size() - expected.size() - position));
        return true;
    }
    for (std::size_t at = text.find(expected, position); at != std::string_view::npos;
         at = text.find(expected, at + 1)) {
        captures.push_back(text.substr(position, at - position));
        if (matchFrom(entry, text, at + expected.size(), literal + 1, captures)) {
            return true;
        }
        captures.pop_back();
    }
    return false;
}

} // namespace

std::shared_ptr<void> L10n::useEnvironment(const kit::Environment& environment,
                                           std::shared_ptr<kit::Defaults> defaults)
{
    auto context = makeContext(environment, std::move(defaults));
    std::shared_ptr<Context> previous;
    {
        std::lock_guard lock(overrideMutex);
        previous = std::exchange(programContext, context);
    }
    // Dropped with the program: the one before it (or none) answers again.
    return std::shared_ptr<void>(nullptr, [context, previous](void*) {
        std::lock_guard lock(overrideMutex);
        if (programContext == context) {
            programContext = previous;
        }
    });
}

std::string L10n::defaultsSuiteName(const kit::Environment& environment)
{
    // The language choice lives beside every other preference of the running instance, so a development
    // build never writes into the released program's suite.
    using tessavin::VelmoraInstance;
    return VelmoraInstance::resolve(
               VelmoraInstance::runningIdentifier(VelmoraInstance::builtAsReleased(), environment),
               environment, {})
        .defaultsSuiteName;
}

kit::Defaults& L10n::defaults()
{
    return *current()->defaults;
}

const L10n::Catalog& L10n::catalog()
{
    // The process context lives as long as the process; an override's as long as its Override object.
    return current()->catalog;
}

L10n::Catalog L10n::parseCatalog(std::string_view json)
{
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return {};
    }
    Catalog catalog;
    for (const auto& [key, value] : parsed.items()) {
        if (!value.is_string()) {
            return {}; // one value that is not text makes the whole table unusable
        }
        catalog.emplace(key, value.get<std::string>());
    }
    return catalog;
}

std::vector<std::string> L10n::preferredLanguages(const kit::Environment& environment)
{
    std::optional<std::string> locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if ((locale = environment.nonEmpty(name))) {
            break;
        }
    }
    auto tag = [](std::string value) {
        value = value.substr(0, value.find_first_of(".@"));
        std::replace(value.begin(), value.end(), '_', '-');
        return value;
    };
    if (!locale) {
        return {};
    }
    std::string messages = tag(*locale);
    if (messages.empty() || messages == "C" || messages == "POSIX") {
        return {};
    }
    std::vector<std::string> languages;
    if (auto list = environment.nonEmpty("LANGUAGE")) {
        std::size_t start = 0;
        while (start <= list->size()) {
            std::size_t end = std::min(list->find(':', start), list->size());
            if (std::string entry = tag(list->substr(start, end - start)); !entry.empty()) {
                languages.push_back(entry);
            }
            start = end + 1;
        }
    }
    if (languages.empty()) {
        languages.push_back(messages);
    }
    return languages;
}

AppLanguage L10n::language()
{
    auto stored = defaults().stringValue("appLanguage");
    if (!stored || *stored == "system") {
        return AppLanguage::system;
    }
    return *stored == "en" ? AppLanguage::english : AppLanguage::chinese;
}

std::string L10n::resolvedLanguage()
{
    return resolved(language(), preferredLanguages(current()->environment));
}

std::string L10n::text(std::string_view key)
{
    if (resolvedLanguage() == "en") {
        const auto& table = catalog();
        if (auto found = table.find(key); found != table.end()) {
            return found->second;
        }
    }
    return std::string(key);
}

// Besides "{n}", an English entry with a count names the word's two forms as "{n|one|other}" ("{0}
// {0|round|rounds}"): "one" where arguments[n] reads "1", "other" for every other count.
std::string L10n::substitute(std::string_view templateText, const std::vector<std::string>& arguments)
{
    std::string result;
    result.reserve(templateText.size());
    for (std::size_t i = 0; i < templateText.size();) {
        auto placeholder = placeholderAt(templateText, i);
        if (!placeholder) {
            if (auto form = wordFormAt(templateText, i);
                form && form->index >= 0 && static_cast<unsigned long long>(form->index) < arguments.size()) {
                result += arguments[static_cast<std::size_t>(form->index)] == "1" ? form->one : form->other;
                i += form->length;
                continue;
            }
            result += templateText[i++];
            continue;
        }
        auto [length, index] = *placeholder;
        if (index && *index >= 0 && static_cast<unsigned long long>(*index) < arguments.size()) {
            result += arguments[static_cast<std::size_t>(*index)];
        } else {
            result.append(templateText.substr(i, length));
        }
        i += length;
    }
    return result;
}

std::string L10n::describeFloating(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0"; // a whole double still reads as a double: 5.0
    }
    return text;
}

std::string L10n::resolveStatus(std::string_view text, int depth)
{
    if (depth >= 4 || resolvedLanguage() != "en") {
        return std::string(text);
    }
    auto context = current();
    if (auto found = context->catalog.find(text); found != context->catalog.end()) {
        return found->second;
    }
    if (!containsHanCharacter(text)) {
        return std::string(text);
    }
    std::call_once(context->templatesBuilt, [&] { context->templates = buildTemplates(context->catalog); });
    for (const auto& entry : context->templates) {
        std::vector<std::string_view> captures;
        if (!matchFrom(entry, text, 0, 0, captures)) {
            continue;
        }
        // Each piece fills the English placeholder with the number it stood under in the key, so a key whose
        // placeholders are not in order ("{1}…{0}") still puts every piece in its place.
        std::vector<std::string> arguments;
        for (std::size_t k = 0; k < captures.size(); ++k) {
            long long index = entry.indices[k];
            if (index < 0 || index > 1000) {
                continue;
            }
            auto slot = static_cast<std::size_t>(index);
            if (arguments.size() <= slot) {
                std::size_t from = arguments.size();
                arguments.resize(slot + 1);
                for (std::size_t hole = from; hole <= slot; ++hole) {
                    arguments[hole] = "{" + std::to_string(hole) + "}";
                }
            }
            if (arguments[slot] == "{" + std::to_string(slot) + "}") {
                arguments[slot] = resolveStatus(captures[k], depth + 1);
            }
        }
        return substitute(entry.english, arguments);
    }
    for (std::string_view prefix :
         {std::string_view("SDK 接触："), std::string_view("α相关频谱"), std::string_view("β/(α+θ)频谱")}) {
        if (text.starts_with(prefix)) {
            return L10n::text(prefix) + resolveStatus(text.substr(prefix.size()), depth + 1);
        }
    }
    return std::string(text);
}

L10n::Override::Override(std::shared_ptr<kit::Defaults> defaults, Catalog catalog,
                         kit::Environment environment)
{
    auto context = std::make_shared<Context>(std::move(defaults), std::move(catalog), std::move(environment));
    std::lock_guard lock(overrideMutex);
    previous_ = std::exchange(overrideContext, context);
}

L10n::Override::~Override()
{
    std::lock_guard lock(overrideMutex);
    overrideContext = std::static_pointer_cast<Context>(previous_);
}

} // namespace velmora
