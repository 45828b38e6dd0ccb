#pragma once

#include "tessavin/seawords/SeaWord.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessavin {

/// Every sea word that ships with the program, in file order (the order used everywhere).
struct SeaWordCorpus {
    static constexpr int currentSchemaVersion = 1;
    static constexpr std::size_t maxChineseLength = 40;
    static constexpr std::size_t maxEnglishLength = 120;
    static constexpr std::size_t minimumPerMoment = 6;
    /// Phrases that push; a line says none of them (English for every line, Chinese for our own lines).
    static constexpr std::array<std::string_view, 15> englishPressurePhrases{
        "should",  "must", "have to", "productive", "productivity", "efficient", "lazy", "failure",
        "therapy", "cure", "treat",   "disorder",   "waste",        "wasted",    "ought"};
    static constexpr std::array<std::string_view, 16> chinesePressurePhrases{
        "应该",   "必须", "应当", "不得不", "效率",   "高效",   "产出", "落后",
        "失败者", "治疗", "治愈", "疗法",   "焦虑症", "多动症", "失职", "浪费"};

    int schemaVersion = currentSchemaVersion;
    std::vector<SeaWord> words;

    SeaWordCorpus() = default;
    explicit SeaWordCorpus(std::vector<SeaWord> lines) : words(std::move(lines)) {}

    /// Throws kit::JsonDecodingError for bytes that are not a whole corpus (there is no partial corpus).
    static SeaWordCorpus decode(std::string_view bytes);
    /// Every line that carries the moment, in corpus order.
    std::vector<SeaWord> wordsFor(SeaWordMoment moment) const;
    std::size_t count(SeaWordMoment moment) const;
    /// Every problem of the corpus as an English text, in the order found; empty for a sound corpus.
    std::vector<std::string> problems() const;

    friend bool operator==(const SeaWordCorpus&, const SeaWordCorpus&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::SeaWordCorpus> {
    static Json encode(const tessavin::SeaWordCorpus& value);
    static tessavin::SeaWordCorpus decode(const Json& value, const std::string& path);
};
