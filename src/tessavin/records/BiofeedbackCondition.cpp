/*
 * Names and labels the experiment arms and works out which arm the current settings amount to.
 * Text and JSON conversion share the table of names, while labels are for display only. The choice
 * of arm depends on nothing but its arguments.
 */
#include "tessavin/records/BiofeedbackCondition.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// Texts pair with allBiofeedbackConditions by position, and stored rounds depend on these
// spellings.
constexpr enumerations::Table<BiofeedbackCondition, 6> biofeedbackConditionNames{
    allBiofeedbackConditions, {"unassigned", "off", "on", "body", "automatic", "preview"}};
constexpr enumerations::Table<BiofeedbackCondition, 6> biofeedbackConditionLabels{
    allBiofeedbackConditions,
    {"未分组", "A · 自然（生理反馈关闭）", "B · EEG 实验反馈", "身体反馈 · 单独记录",
     "EEG 与身体自动反馈 · 单独记录", "合成试映 · 不纳入 A/B"}};
} // namespace

std::string_view toString(BiofeedbackCondition condition)
{
    return biofeedbackConditionNames.text(condition);
}
std::optional<BiofeedbackCondition> parseBiofeedbackCondition(std::string_view text)
{
    return biofeedbackConditionNames.parse(text);
}
std::string_view label(BiofeedbackCondition condition)
{
    return biofeedbackConditionLabels.text(condition);
}

BiofeedbackCondition configuredCondition(WorldInputPolicy policy, bool deviceFeedbackEnabled, bool museInUse,
                                         bool preview)
{
    // The order of these checks matters: a preview must win even without a headband, or synthetic
    // rounds would count as the paired arm `off`.
    if (preview)
        return BiofeedbackCondition::preview;
    if (!museInUse)
        return BiofeedbackCondition::off;
    switch (policy) {
    case WorldInputPolicy::natural:
        return BiofeedbackCondition::off;
    case WorldInputPolicy::eeg:
        // With device feedback disabled the round runs without feedback, so it belongs to the
        // `off` arm.
        return deviceFeedbackEnabled ? BiofeedbackCondition::on : BiofeedbackCondition::off;
    case WorldInputPolicy::body:
        return BiofeedbackCondition::body;
    case WorldInputPolicy::automatic:
        // Disabling device feedback leaves the body part in force: automatic then gives `body`,
        // whereas the eeg policy gives `off`.
        return deviceFeedbackEnabled ? BiofeedbackCondition::automatic : BiofeedbackCondition::body;
    }
    // Reached only if the policy holds a value outside the cases above.
    return BiofeedbackCondition::off;
}

} // namespace tessavin

kit::Json kit::JsonCoding<tessavin::BiofeedbackCondition>::encode(tessavin::BiofeedbackCondition value)
{
    return tessavin::biofeedbackConditionNames.encode(value);
}
tessavin::BiofeedbackCondition
kit::JsonCoding<tessavin::BiofeedbackCondition>::decode(const Json& value, const std::string& path)
{
    return tessavin::biofeedbackConditionNames.decode(value, path);
}
