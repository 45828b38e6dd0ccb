// Pictures of every control in its states, in Chinese and English, left under
// the build folder (test-output/kit-gallery) for a person to look at; each is
// checked to have drawn something, and the states to look unlike each other.
// The states are reached by real Qt input.
#include "helpers/ImageRegions.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include "TestPaths.hpp"

using namespace kit;
using kit_stage::QtStage;

namespace {

enum class Look { normal, hover, pressed, focused, disabled };
const std::pair<Look, const char*> looks[] = {{Look::normal, "normal"},
                                              {Look::hover, "hover"},
                                              {Look::pressed, "pressed"},
                                              {Look::focused, "focused"},
                                              {Look::disabled, "disabled"}};

const Color ground = Color::rgb(0.07, 0.08, 0.1);

// With `subject`, the control's own marks must lie where the tree places it (a control drawn elsewhere,
// or not at all, leaves its frame one plain colour). Returns the picture.
std::shared_ptr<Image> save(QtStage& stage, const std::string& name, const char* subject = nullptr)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "kit-gallery";
    std::filesystem::create_directories(folder);
    auto image = stage.window->render(2);
    EXPECT_TRUE(Graphics::writePNG(*image, (folder / (name + ".png")).string())) << name;
    int drawn = 0;
    for (int y = 0; y < image->pixelHeight(); y += 2)
        for (int x = 0; x < image->pixelWidth(); x += 2) {
            const Color c = image->pixel(x, y);
            drawn += std::abs(c.red - ground.red) + std::abs(c.green - ground.green) +
                         std::abs(c.blue - ground.blue) >
                     0.03;
        }
    EXPECT_GT(drawn, 10) << name << " drew nothing";
    if (subject) {
        const Rect frame = stage.byId(subject).frame;
        EXPECT_GE(picture_test::marked(*image, frame), 0.02)
            << name << ": nothing drawn in the control's frame (" << picture_test::describe(*image, frame)
            << ")";
    }
    return image;
}

// Where a person points at the control: its first part that takes the pointer (a button, a switch, a
// link, a slider), else its middle.
Point hotSpot(QtStage& stage)
{
    const Rect frame = stage.byId("subject").frame;
    for (const ViewInfo& v : stage.host().inspect())
        if ((v.role == Role::button || v.role == Role::toggle || v.role == Role::link ||
             v.role == Role::slider) &&
            frame.contains(v.frame.center()))
            return v.frame.center();
    return frame.center();
}

// Whether the control has a look of its own under the pointer and while held down.
enum class Pointer { reacts, none };

// Each control in each look, in both languages: a disabled control looks unlike an enabled one, and one
// that the pointer works looks different under the pointer and again while held down (the looks reached
// by the backend's own pointer events, at the control's first part that takes them).
void shoot(const std::string& name, const std::function<View(bool chinese)>& control,
           Pointer pointer = Pointer::reacts)
{
    for (const bool chinese : {true, false}) {
        std::map<Look, std::shared_ptr<Image>> pictures;
        for (const auto& entry : looks) {
            // Plain copies, not structured bindings: clang 14 cannot capture those.
            const auto look = entry.first;
            const auto& lookName = entry.second;
            QtStage stage(
                [&] {
                    return control(chinese)
                        .disabled(look == Look::disabled)
                        .padding(16)
                        .accessibilityIdentifier("subject");
                },
                {300, 140}, ground);
            const Point at = hotSpot(stage);
            if (look == Look::hover)
                stage.input->move(at);
            if (look == Look::pressed) {
                stage.input->move(at);
                stage.input->press(at);
            }
            if (look == Look::focused)
                stage.input->key(48); // Tab
            pictures[look] = save(stage, name + "-" + lookName + (chinese ? "-zh" : "-en"), "subject");
            if (look == Look::pressed)
                stage.input->release({-10, -10});
        }
        const std::string language = chinese ? " (zh)" : " (en)";
        EXPECT_GT(picture_test::changedPixels(*pictures[Look::normal], *pictures[Look::disabled]), 40)
            << name << language << ": disabled looks the same as enabled";
        if (pointer == Pointer::none)
            continue;
        EXPECT_GT(picture_test::changedPixels(*pictures[Look::normal], *pictures[Look::hover]), 40)
            << name << language << ": no look under the pointer";
        EXPECT_GT(picture_test::changedPixels(*pictures[Look::normal], *pictures[Look::pressed]), 40)
            << name << language << ": no look while held down";
    }
}

TEST(KitGallery, EveryControlInItsStates)
{
    bool on = true;
    double level = 0.4, count = 3;
    int choice = 1;
    auto text = std::make_shared<std::string>();
    bool open = true;
    const auto t = [](bool zh, const char* chinese, const char* english) {
        return std::string(zh ? chinese : english);
    };
    shoot("toggle-switch", [&](bool zh) {
        return Toggle(t(zh, "声音", "Sound"), Binding<bool>::box(std::make_shared<bool>(on)));
    });
    shoot("toggle-checkbox", [&](bool zh) {
        return Toggle(t(zh, "同意", "Agree"), Binding<bool>::box(std::make_shared<bool>(on)),
                      ToggleStyle::checkbox);
    });
    shoot("slider", [&](bool) {
        return Slider(Binding<double>::box(std::make_shared<double>(level)), SliderOptions{});
    });
    shoot("stepper", [&](bool zh) {
        return Stepper(Text(t(zh, "分钟", "Minutes")), Binding<double>::box(std::make_shared<double>(count)),
                       0, 10);
    });
    for (const auto& [style, styleName] : {std::pair{PickerStyle::segmented, "segmented"},
                                           {PickerStyle::menu, "menu"},
                                           {PickerStyle::inlineList, "inline"}})
        shoot(std::string("picker-") + styleName, [&, style = style](bool zh) {
            return PickerByIndex(t(zh, "模式", "Mode"), Binding<int>::box(std::make_shared<int>(choice)),
                                 {t(zh, "专注", "Focus"), t(zh, "休息", "Rest"), t(zh, "游戏", "Play")},
                                 style);
        });
    shoot(
        "progress", [&](bool) { return ProgressView(0.6).frame(200, std::nullopt); }, Pointer::none);
    shoot(
        "text-field",
        [&](bool zh) {
            return TextField(t(zh, "写下名字", "Your name"), Binding<std::string>::box(text))
                .frame(220, std::nullopt);
        },
        Pointer::none);
    shoot("disclosure", [&](bool zh) {
        return DisclosureGroup(Text(t(zh, "更多", "More")), Binding<bool>::box(std::make_shared<bool>(open)),
                               Text(t(zh, "细节", "Details")));
    });
    shoot("menu-button", [&](bool zh) {
        return MenuButton(Text(t(zh, "操作", "Actions")), {{t(zh, "重命名", "Rename"), {}}});
    });
    shoot("link-label", [&](bool zh) {
        return VStack({Link(t(zh, "网站", "Website"), "https://example.org"),
                       Label(t(zh, "设置", "Settings"), "gearshape"), Divider()},
                      8);
    });
}

TEST(KitGallery, CompositionSheetAndAlert)
{
    auto name = std::make_shared<std::string>();
    QtStage field(
        [&] {
            return TextField("名字", Binding<std::string>::box(name)).frame(220, std::nullopt).padding(16);
        },
        {260, 60}, ground);
    field.input->key(48);
    field.input->type("中文");
    field.input->compose("shu ru", 6);
    save(field, "text-field-composing");

    bool sheetUp = true, alertUp = true;
    QtStage sheet(
        [&] {
            return Text("窗口的内容 Window content")
                .frame(480, 320)
                .sheet({[&] { return sheetUp; }, [&](bool v) { sheetUp = v; }},
                       VStack({Text("新的意图").font(Font::system(15, FontWeight::semibold)),
                               TextField("写下此刻要做的一件事", Binding<std::string>::box(name))
                                   .frame(260, std::nullopt)},
                              12)
                           .padding(22));
        },
        {480, 320}, ground);
    save(sheet, "sheet-over-window");
    QtStage alert(
        [&] {
            return Text("窗口的内容 Window content")
                .frame(480, 320)
                .alert(
                    "清除记录？", {[&] { return alertUp; }, [&](bool v) { alertUp = v; }},
                    {{"清除", AlertButton::Role::destructive, {}}, {"取消", AlertButton::Role::cancel, {}}},
                    "此操作无法撤销。");
        },
        {480, 320}, ground);
    save(alert, "alert");
}

} // namespace
