/*
 * Fills numbered placeholders in a single pass over the template and joins lists of texts.
 * Inserted arguments are not scanned again, so braces inside a file name or reason come out
 * unchanged.
 */
#include "tessavin/store/TextTemplate.hpp"

namespace tessavin::textTemplate {

std::string fill(std::string_view templateText, const std::vector<std::string>& arguments)
{
    std::string out;
    out.reserve(templateText.size());
    std::size_t i = 0;
    while (i < templateText.size()) {
        if (templateText[i] == '{') {
            const std::size_t close = templateText.find('}', i + 1);
            // Accepts one to three characters between the braces: "{0}" has a distance of 2,
            // "{123}" one of 4. The cap also keeps index small.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::size_t index = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    const char c = templateText[k];
                    digits = digits && c >= '0' && c <= '9';
                    // A non-digit makes this value meaningless, which does no harm because index
                    // is used only while digits holds.
                    index = index * 10 + static_cast<std::size_t>(c - '0');
                }
                if (digits && index < arguments.size()) {
                    out += arguments[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        // A rejected brace is copied alone and scanning resumes right after it, so "{{0}" still
        // fills its inner placeholder.
        out += templateText[i];
        ++i;
    }
    return out;
}

std::string join(const std::vector<std::string>& texts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += texts[i];
    }
    return out;
}

} // namespace tessavin::textTemplate
