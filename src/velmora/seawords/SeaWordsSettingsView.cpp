/*
 * Builds the sea-words settings column and the text that explains each frequency. The body wraps
 * the preferences in bindings: a control reads the current value through its getter and writes
 * through the matching setter. The master switch also decides whether the frequency row and the
 * hidden-interface switch accept input, and the stored frequency picks the explanation at the
 * bottom.
 */
#include "velmora/seawords/SeaWordsSettingsView.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/seawords/SeaWordsPreferences.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using tessavin::SeaWordFrequency;

// Returns Chinese source text, which body() hands to L10n::text for the displayed language. `rare`
// gives the 45–90 minute wording; any other value falls through to the 20–40 minute one, so a
// further enumerator would need a branch of its own.
std::string SeaWordsSettingsView::explanation(SeaWordFrequency frequency)
{
    if (frequency == SeaWordFrequency::rare) {
        return "为这片海写的短句，和标明出处的古典句子。空闲看着海时，约 45–90 分钟最多一句；"
               "做完一轮或开始休息时更少出现；工作中只在开头几秒。点一下或按 Esc 收起。";
    }
    return "为这片海写的短句，和标明出处的古典句子。空闲看着海时，约 20–40 分钟最多一句；"
           "做完一轮或开始休息时偶尔一句；工作中只在开头几秒。点一下或按 Esc 收起。";
}

kit::View SeaWordsSettingsView::body() const
{
    using namespace kit;
    // The bindings capture this pointer by value rather than the view, so they do not depend on
    // the view's lifetime, but the preferences must outlive them.
    SeaWordsPreferences* prefs = preferences;
    if (!prefs) {
        return EmptyView();
    }
    // Read once per build for the disabled states, whereas the bindings read afresh on each get.
    const bool enabled = prefs->enabled().get();
    const Binding<bool> on{[prefs] { return prefs->enabled().get(); },
                           [prefs](bool value) { prefs->setEnabled(value); }};
    const Binding<SeaWordFrequency> frequency{
        [prefs] { return prefs->frequency().get(); },
        [prefs](SeaWordFrequency value) { prefs->setFrequency(value); }};
    const Binding<bool> whenHidden{[prefs] { return prefs->showWhenInterfaceHidden().get(); },
                                   [prefs](bool value) { prefs->setShowWhenInterfaceHidden(value); }};
    // The row's own text names the picker, so the picker's label is hidden and its 180 points go to the
    // segments. It takes the language choice as its identity, so its segments are made anew in a new
    // language.
    const View picker = Picker<SeaWordFrequency>(L10n::text("多久一次"), frequency,
                                                 {{SeaWordFrequency::rare, L10n::text("少")},
                                                  {SeaWordFrequency::moderate, L10n::text("适中")}},
                                                 PickerStyle::segmented, PickerLabel::hidden)
                            .frame(180, std::nullopt)
                            .id(std::string(toString(L10n::language())))
                            .accessibilityIdentifier("seaWordsFrequency");
    // With the switch off, the frequency row and the last toggle are disabled but still show their
    // stored values, and the explanation stays.
    std::vector<View> column{
        Divider().foregroundColor(DazirTheme::line()),
        DazirSectionTitle{L10n::text("海上的话"), ""},
        Toggle(L10n::text("偶尔在海面上浮现一句话"), on).accessibilityIdentifier("seaWordsEnabled"),
        HStack(VAlign::center, 8, {Text(L10n::text("多久一次")), Spacer(), picker}).disabled(!enabled),
        Toggle(L10n::text("只看世界时也显示"), whenHidden)
            .disabled(!enabled)
            .accessibilityIdentifier("seaWordsWhenHidden"),
        Text(L10n::text(explanation(prefs->frequency().get())))
            .font(Font::system(11))
            .lineSpacing(4)
            .foregroundColor(DazirTheme::muted())
            .fixedSize(false, true)
            .accessibilityIdentifier("seaWordsExplanation")};
    return VStack(HAlign::leading, 13, std::move(column))
        .font(Font::system(13))
        .foregroundColor(DazirTheme::paper())
        .tint(DazirTheme::sea());
}

} // namespace velmora
