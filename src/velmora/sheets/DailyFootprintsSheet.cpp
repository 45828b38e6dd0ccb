/*
 * Lays out the footprints sheet and records new moments of life from its small form. body() builds
 * a component whose form state holds the chosen kind and the typed sentence; a header and a footer
 * stand around a scrolling column of sections. The kind buttons and the text field replace that
 * state with a changed copy, and saving passes a copy to saveEvent, which hands the trimmed
 * sentence to the model and empties the title. The copy must then be set back, or the field would
 * keep the saved sentence. The history sections read the model's snapshot and appear when it has
 * entries for them.
 */
#include "velmora/sheets/DailyFootprintsSheet.hpp"

#include "kit/foundation/Text.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/sheets/LastEntries.hpp"
#include "velmora/sheets/SheetDates.hpp"
#include "velmora/viewkit/ShellMetrics.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirSheetHeader.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {
namespace {

using Kind = tessavin::LifeEvent::Kind;
// The order here is the order of the buttons. A kind added to the enum gets no button until it is
// listed here.
constexpr Kind kinds[] = {Kind::exercise, Kind::meditation, Kind::milestone};

kit::View kindButton(Kind kind, bool chosen, kit::State<DailyFootprintsSheet::Form> form)
{
    using namespace kit;
    // The form is read when the button is pressed, not when it is built, so changing the kind
    // keeps whatever has been typed by then.
    View button =
        Button(Label(DailyFootprintsSheet::kindText(kind), DailyFootprintsSheet::kindImage(kind)), [form,
                                                                                                    kind] {
            auto next = form.get();
            next.kind = kind;
            form.set(next);
        }).buttonStyle(DazirButtonStyle{chosen});
    // The selected trait tells assistive readers which kind is chosen, which the button style
    // shows by looks alone.
    return chosen ? button.accessibilityAddTraits(AccessibilityTrait::selected) : button;
}

kit::View lifeEventForm(const std::shared_ptr<AppModel>& model, kit::State<DailyFootprintsSheet::Form> form)
{
    using namespace kit;
    // A reading for this build, used for the highlighted kind, the placeholder and the disabled
    // test. The callbacks below read the state again, since the text may have changed by the time
    // they run.
    const DailyFootprintsSheet::Form now = form.get();
    std::vector<View> kindButtons;
    for (Kind kind : kinds)
        kindButtons.push_back(kindButton(kind, kind == now.kind, form));
    // Held weakly so that the callbacks stored in the view do not keep the model alive; once it is
    // gone, saving does nothing.
    std::weak_ptr<AppModel> weak = model;
    const auto save = [weak, form] {
        if (auto m = weak.lock()) {
            // saveEvent works on this copy and clears its title; the set afterwards is what
            // empties the visible field. With a blank title the copy comes back unchanged.
            auto next = form.get();
            DailyFootprintsSheet::saveEvent(*m, next);
            form.set(next);
        }
    };
    // Lets the text field edit one member of the form: each write copies the current form,
    // replaces the title and stores the whole, so the kind survives typing.
    const Binding<std::string> title{[form] { return form.get().title; },
                                     [form](std::string text) {
                                         auto next = form.get();
                                         next.title = std::move(text);
                                         form.set(next);
                                     }};
    const std::string placeholder =
        L10n::text(now.kind == Kind::milestone ? "一句话，记下这个时刻" : "例如：饭后走了十分钟");
    // Return in the field and the button run the same save. The button is disabled for a title of
    // spaces, but Return is not, so saveEvent has to test for a blank title itself.
    return VStack(HAlign::leading, 15,
                  {DazirSectionTitle{L10n::text("留下一点生活"), ""}, HStack(VAlign::center, 10, kindButtons),
                   HStack(VAlign::center, 12,
                          {TextField(placeholder, title)
                               .font(Font::system(13))
                               .padding(14)
                               .background(Shape::rectangle().fill(Color::white(0.035)))
                               .clipShape(Shape::roundedRectangle(10, CornerStyle::continuous))
                               .onSubmit(save),
                           Button(L10n::text("留下"), save)
                               .buttonStyle(DazirButtonStyle{false})
                               .disabled(kit::trimmed(now.title).empty())})});
}

kit::View eventRow(const tessavin::LifeEvent& event, const kit::Calendar& calendar)
{
    using namespace kit;
    // Identified by the event's id, because the same sentence may be recorded more than once on
    // one day.
    return HStack(VAlign::top, 13,
                  {SymbolImage(DailyFootprintsSheet::kindImage(event.kind))
                       .font(Font::system(15))
                       .foregroundColor(DazirTheme::sand())
                       .frame(23, std::nullopt),
                   VStack(HAlign::leading, 5,
                          {Text(event.title).font(Font::system(13)).foregroundColor(DazirTheme::paper()),
                           Text(SheetDates::abbreviatedDate(event.date, calendar))
                               .font(Font::system(11))
                               .foregroundColor(DazirTheme::muted())}),
                   Spacer(),
                   Text(DailyFootprintsSheet::kindText(event.kind))
                       .font(Font::system(11))
                       .foregroundColor(DazirTheme::muted())})
        .padding(EdgeInsets{4, 0, 4, 0})
        .id(event.id.uuidString());
}

kit::View eventHistory(const std::vector<tessavin::LifeEvent>& events, const kit::Calendar& calendar)
{
    using namespace kit;
    // Adds its heading whatever the list holds, so the caller checks for an empty list first. At
    // most shownLifeEvents rows follow, 8 as set in the header.
    std::vector<View> rows{DazirSectionTitle{L10n::text("最近的生活片刻"), ""}};
    for (const auto& event : lastEntries(events, DailyFootprintsSheet::shownLifeEvents))
        rows.push_back(eventRow(event, calendar));
    return VStack(HAlign::leading, 15, rows);
}

kit::View footer(const std::function<void()>& close)
{
    using namespace kit;
    return HStack(VAlign::center, std::nullopt,
                  {Text(L10n::text("错过一天，也不会抹掉已经走过的路。"))
                       .font(Font::system(12))
                       .foregroundColor(DazirTheme::muted()),
                   Spacer(), Button(L10n::text("回到海边"), close).buttonStyle(DazirButtonStyle{true})});
}

} // namespace

void DailyFootprintsSheet::saveEvent(AppModel& model, Form& form)
{
    // Trimming comes before the test, so "  walk " is recorded as "walk" and a title of spaces is
    // left in the field untouched. The kind is not reset, which lets several moments of one kind
    // be entered in a row.
    const std::string title = kit::trimmed(form.title);
    if (title.empty())
        return;
    model.addLifeEvent(form.kind, title);
    form.title.clear();
}

std::string DailyFootprintsSheet::kindText(Kind kind)
{
    // The switch has no default, so compilers that check enum switches can point out a kind
    // without a text. A value outside the enum falls through to the empty string.
    switch (kind) {
    case Kind::exercise:
        return L10n::resolveStatus("运动", 0);
    case Kind::meditation:
        return L10n::resolveStatus("冥想", 0);
    case Kind::milestone:
        return L10n::resolveStatus("重要时刻", 0);
    }
    return {};
}

std::string DailyFootprintsSheet::kindImage(Kind kind)
{
    // Gives the symbol name that both the kind buttons and the history rows pass on; a new kind
    // needs a case here as well as in kindText.
    switch (kind) {
    case Kind::exercise:
        return "figure.walk";
    case Kind::meditation:
        return "leaf";
    case Kind::milestone:
        return "sparkle";
    }
    return {};
}

kit::View DailyFootprintsSheet::body() const
{
    using namespace kit;
    // The members are copied because the component's closure can outlive this sheet value, which
    // may be a temporary turned into a View; capturing this would leave it dangling.
    auto model = this->model;
    auto dismiss = this->dismiss;
    auto keepsakes = this->keepsakes;
    auto collectionLink = this->collectionLink;
    return Component("DailyFootprintsSheet", [model, dismiss, keepsakes, collectionLink](ViewContext& ctx) {
        const auto form = ctx.state<Form>("form", Form{});
        // The header and the footer share this wrapper. It makes a sheet without a dismiss
        // callback harmless, as calling an empty std::function would throw.
        const auto close = [dismiss] {
            if (dismiss)
                dismiss();
        };
        const auto& snapshot = model->snapshot.get();
        // In a window smaller than the sheet it takes the room the window leaves it: its close button and
        // its footer stay in sight, and the sections between them scroll.
        const Size room = ShellMetrics::sheetRoom(shellWindowSize(ctx.environment()), sheetPadding);
        // The order of the pushes is the order on the sheet: momentum, keepsakes, form, moments,
        // rounds. The model must be set, since it is used here without a test.
        std::vector<View> sections{
            dazirPanel(VStack(HAlign::leading, 20, {momentumCard(*model, collectionLink)}))};
        // No callback means no section at all, rather than an empty one between the card and the
        // form.
        if (keepsakes) {
            sections.push_back(keepsakes());
        }
        sections.push_back(lifeEventForm(model, form));
        // Tested here because eventHistory would otherwise show its heading above nothing; the
        // rounds below are tested for the same reason.
        if (!snapshot.lifeEvents.empty())
            sections.push_back(eventHistory(snapshot.lifeEvents, model->engine().calendar()));
        if (!snapshot.workSessions.empty())
            sections.push_back(
                VStack(HAlign::leading, 15, {recentWork(snapshot, model->engine().calendar())}));
        // Padding is applied before the frame, so it counts within the sheet's size: at the full
        // width of 654 the content gets 654 - 2 × 32 = 590. Each side is limited by itself, so a
        // room of 500 by 900 gives a sheet of 500 by 690.
        return VStack(HAlign::leading, 25,
                      {DazirSheetHeader{L10n::text("生活，慢慢留下痕迹。"),
                                        L10n::text("做重要的事、真正休息，也照顾生活本身。"), close},
                       ScrollView(VStack(HAlign::leading, 28, sections).padding(EdgeInsets{0, 0, 6, 0})),
                       footer(close)})
            .padding(sheetPadding)
            .frame(std::min(sheetWidth, room.width), std::min(sheetHeight, room.height),
                   Alignment::topLeading())
            .background(Shape::rectangle().fill(DazirTheme::ink()))
            .preferredColorScheme(ColorScheme::dark);
    });
}

} // namespace velmora
