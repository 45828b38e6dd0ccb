#pragma once

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "velmora/l10n/AppLanguage.hpp"

#include <charconv>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmora {

// The interface texts are written in Chinese where they are used; each Chinese text is also the key of the
// English table (resource "Localizable.json"). In Chinese nothing is looked up, only placeholders are filled.
// Every look-up reads the stored choice and the system languages afresh, so a change needs no invalidation.
// The functions keep no state besides the once-built suite, table and templates and may run on any thread.
class L10n {
  public:
    using Catalog = std::map<std::string, std::string, std::less<>>;

    // The stored choice: "appLanguage" absent (or not text) or "system" → system, "en" → English,
    // any other text → Chinese.
    static AppLanguage language();
    // "zh-Hans" or "en" for the stored choice and the system's preferred languages now.
    static std::string resolvedLanguage();

    // The text to show for a Chinese source text.
    static std::string text(std::string_view key);
    // text(key) with "{n}" filled from the arguments (texts as they are, numbers in plain notation).
    template <class... Arguments>
    static std::string format(std::string_view key, const Arguments&... arguments)
    {
        return substitute(text(key), {describe(arguments)...});
    }
    // Fills each "{n}" with arguments[n]; a placeholder whose index is out of range or does not fit stays.
    static std::string substitute(std::string_view templateText, const std::vector<std::string>& arguments);
    // The English rendering of a text assembled at run time from table texts (status lines, descriptions).
    // Callers pass depth 0.
    static std::string resolveStatus(std::string_view text, int depth = 0);

    // Makes every look-up outside an Override read the system languages from `environment` and the choice
    // from `defaults` (the suite `environment` names when none), for as long as the returned handle lives:
    // the program makes this call with its own environment and its one suite. Each call hands in its own;
    // without any (a tool, a test of one part) no system language is known and the development instance's
    // suite holds the choice.
    [[nodiscard]] static std::shared_ptr<void> useEnvironment(const kit::Environment& environment,
                                                              std::shared_ptr<kit::Defaults> defaults);
    // The preferences suite that holds the choice: the running instance's suite (its
    // $VELMORA_DEFAULTS_SUITE when that names a file, else its own identifier), the one every other
    // preference of the instance uses.
    static kit::Defaults& defaults();
    static std::string defaultsSuiteName(const kit::Environment& environment);
    // The English table, read once at first use; empty when missing or not an object of texts.
    static const Catalog& catalog();
    static Catalog parseCatalog(std::string_view json);

    // The system's preferred languages on Linux, most preferred first, as language tags ("zh-CN"): the
    // locale of messages is the first non-empty of LC_ALL, LC_MESSAGES, LANG; a "C" or "POSIX" locale (or
    // none) gives an empty list; otherwise the GNU LANGUAGE list when set, else that locale.
    static std::vector<std::string> preferredLanguages(const kit::Environment& environment);

    // Test hook: while alive, look-ups use this suite, table and environment in place of the process's.
    class Override {
      public:
        Override(std::shared_ptr<kit::Defaults> defaults, Catalog catalog, kit::Environment environment);
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;
        ~Override();

      private:
        std::shared_ptr<void> previous_;
    };

  private:
    static std::string describe(std::string_view text) { return std::string(text); }
    static std::string describe(const std::string& text) { return text; }
    static std::string describe(const char* text) { return text; }
    static std::string describe(bool value) { return value ? "true" : "false"; }
    template <class Number>
    requires std::is_arithmetic_v<Number>
    static std::string describe(Number value)
    {
        if constexpr (std::is_floating_point_v<Number>) {
            return describeFloating(static_cast<double>(value));
        } else {
            return std::to_string(value);
        }
    }
    static std::string describeFloating(double value);
};

} // namespace velmora
