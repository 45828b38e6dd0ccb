/*
 * Builds the sheet that starts a rest. The activity lives in the model and is written there as
 * soon as a chip is pressed, while the length is state of the component and reaches the model only
 * when the confirm calls startRecovery. The guidance text is taken from the same model value that
 * the chooser writes, so the two agree each time the sheet is built.
 */
#include "velmora/sheets/RecoveryStartSheet.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/sheets/RecoveryChoiceBinding.hpp"
#include "velmora/sheets/RecoveryChooser.hpp"
#include "velmora/sheets/WholeMinutes.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirSheetHeader.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
const std::vector<double>& RecoveryStartSheet::offeredMinutes()
{
    // Created once on the first call and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const std::vector<double> lengths{3, 5, 8, 15};
    return lengths;
}

kit::View RecoveryStartSheet::body() const
{
    using namespace kit;
    // Locals are captured instead of `this`, because the sheet may be a temporary that is gone
    // before the component runs.
    auto model = this->model;
    auto dismiss = this->dismiss;
    return Component("RecoveryStartSheet", [model, dismiss](ViewContext& ctx) {
        // initialMinutes has to be one of offeredMinutes, as 5 is now, or the picker would open on
        // a value that has no segment.
        auto minutes = ctx.state<double>("minutes", initialMinutes);
        std::vector<std::pair<double, std::string>> lengths;
        for (double m : offeredMinutes())
            lengths.emplace_back(m, L10n::format("{0} 分钟", minutesText(m)));
        // The confirm action holds the model weakly and does nothing once it is gone.
        std::weak_ptr<AppModel> weak = model;
        // The title shows the length as of this build, while the action reads the state again when
        // pressed and so starts the rest with the length chosen at that moment.
        View confirm = Button(L10n::format("休息 {0} 分钟", minutesText(minutes.get())),
                              [weak, minutes] {
                                  if (auto m = weak.lock())
                                      m->startRecovery(minutes.get());
                              })
                           .buttonStyle(DazirButtonStyle{true})
                           .keyboardShortcut(KeyboardShortcut::defaultAction())
                           .accessibilityIdentifier("confirmRecovery");
        return VStack(
                   HAlign::leading, 24,
                   {DazirSheetHeader{L10n::text("先给自己几分钟。"),
                                     L10n::text("可以从休息开始。不用先完成什么，也不用填写任务。"), dismiss},
                    RecoveryChooser{recoveryChoiceBinding(model)},
                    Text(recoveryDescription(model->recoveryChoice.get()))
                        .font(Font::system(14))
                        .lineSpacing(6)
                        .foregroundColor(DazirTheme::muted())
                        .fixedSize(false, true)
                        .accessibilityIdentifier("recoveryGuidance"),
                    Picker<double>(L10n::text("休息时长"), minutes.binding(), lengths)
                        .id("recoveryDuration-" + L10n::resolvedLanguage())
                        .accessibilityIdentifier("recoveryDuration"),
                    Text(L10n::text("时间到了会停在这里，等你决定下一步。"))
                        .font(Font::system(12))
                        .foregroundColor(DazirTheme::muted()),
                    HStack(VAlign::center, std::nullopt, {Spacer(), confirm})})
            .padding(34)
            .frame(sheetWidth, std::nullopt, Alignment::topLeading())
            .background(Shape::rectangle().fill(DazirTheme::ink()))
            .preferredColorScheme(ColorScheme::dark);
    });
}

} // namespace velmora
