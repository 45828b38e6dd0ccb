/*
 * Builds a developer page out of the model's catalog settings and lets its controls write back to
 * them. The component keeps the search text as view state; each pass of the page takes one copy of
 * the settings, filters the manifest by zone and search text, and hands the result to the list,
 * while the selected number is looked up separately to decide whether the inspection section
 * follows. Toggles, sliders and the zone picker go through bindings that replace the whole
 * settings value with one field changed. Callbacks hold copies of the small controls struct or its
 * model pointer, so the model and the manifest must outlive the views.
 */
#include "velmora/tools/WorldCatalogControls.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/LazyStack.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <algorithm>
#include <cstdio>
#include <numbers>

namespace velmora {

namespace {

// An upper bound far beyond any real window, so a frame limited by it can take all the space it is
// offered.
constexpr double fillOffered = 1e9;
using T = WorldCatalogControls;

// Ties a toggle to one bool of the settings, picked by member pointer. Both closures ask the model
// when they run, not when the binding is made, so a control kept from an earlier pass still reads
// the current value.
kit::Binding<bool> flag(AppModel* m, bool WorldCatalogSettings::*field)
{
    return {[m, field] { return m->worldCatalog.get().*field; },
            [m, field](bool value) {
                // A fresh copy is changed and assigned back whole: the other fields keep what they
                // hold at this moment, and the model receives one assignment per edit.
                WorldCatalogSettings now = m->worldCatalog.get();
                now.*field = value;
                m->worldCatalog = now;
            }};
}

// The counterpart for float fields, since sliders work in double. Writing narrows to float, so a
// value may come back slightly changed: 0.55 is read again as about 0.550000012.
kit::Binding<double> number(AppModel* m, float WorldCatalogSettings::*field)
{
    return {[m, field] { return double(m->worldCatalog.get().*field); },
            [m, field](double value) {
                WorldCatalogSettings now = m->worldCatalog.get();
                now.*field = float(value);
                m->worldCatalog = now;
            }};
}

// The format must consume exactly one double. Text beyond 31 bytes is cut off by the buffer size;
// 1.5 with "%.2f×" gives "1.50×".
std::string formatted(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Pads to two digits without cutting longer numbers: 7 becomes "07" and 123 stays "123".
std::string twoDigits(std::int64_t number)
{
    char text[32];
    // The cast matches %lld on platforms where std::int64_t is long; even the longest 64-bit value
    // with its sign fits in the buffer.
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(number));
    return text;
}

// The label is given twice, once as visible text and once to the slider for accessibility, because
// the text above is a separate view.
kit::View labelledSlider(const std::string& label, kit::Binding<double> value, double minimum, double maximum)
{
    return kit::VStack(
        kit::HAlign::leading, 4,
        {kit::Text(label).font(kit::Font::system(11)),
         kit::Slider(value,
                     {.minimum = minimum, .maximum = maximum, .step = std::nullopt, .onEditingChanged = {}})
             .accessibilityLabel(label)});
}

} // namespace

// Lays out the filtered entries in a scroll area whose height follows their number up to a
// ceiling.
kit::View WorldCatalogControls::list(const std::vector<CatalogAsset>& shown) const
{
    const std::int64_t selected = model->worldCatalog.get().selected;
    // Asks the whole manifest, not the filtered entries, which is the same test the page uses to
    // add the inspection section. The list therefore gets lower exactly when that section needs
    // room, even if the filter hides the selected row.
    const bool anySelected = catalog && catalog->asset(selected) != nullptr;
    const double ceiling = anySelected ? 150 : 220;
    // Allows 34 per row and counts an empty result as one row, so the area never collapses. Three
    // rows take 102; ten would need 340 and are held to 220, or to 150 with a selection, and the
    // rest is reached by scrolling.
    const double height = std::min(34.0 * double(std::max<std::size_t>(shown.size(), 1)), ceiling);
    const WorldCatalogControls controls = *this;
    const bool english = L10n::resolvedLanguage() == "en";
    // The row builder owns copies of the entries, the selected number and the language choice,
    // because it can run after this function has returned and the caller's vector is gone.
    kit::View rows = kit::LazyVStack(shown.size(), [shown, selected, controls, english](std::size_t i) {
        const CatalogAsset& asset = shown[i];
        const bool isSelected = asset.number == selected;
        std::vector<kit::View> row{
            kit::Text(twoDigits(asset.number))
                .font(kit::Font::system(11, kit::FontWeight::regular, kit::FontDesign::monospaced))
                .foregroundColor(DazirTheme::muted()),
            kit::Text(english ? asset.nameEn : asset.name).font(kit::Font::system(12)), kit::Spacer()};
        // Pushed after the spacer, so the marker sits at the far end of the row and the number and
        // name do not shift when the selection changes.
        if (isSelected) {
            row.push_back(kit::SymbolImage("viewfinder").foregroundColor(DazirTheme::sea()));
        }
        // One shape serves the fill, the clipping and the hit area, so the highlight and the
        // clickable region cover the same outline, including the gap made by the spacer.
        const auto rounded = kit::Shape::roundedRectangle(8, kit::CornerStyle::continuous);
        kit::View label =
            kit::HStack(kit::VAlign::center, 10, std::move(row))
                .padding(kit::EdgeInsets{8, 10, 8, 10})
                .background(rounded.fill(isSelected ? DazirTheme::sea().opacity(0.12) : kit::Color::clear()))
                .clipShape(rounded)
                .contentShape(rounded);
        // Copied out because the asset is a reference into the builder's own vector, while the
        // button action must stand by itself.
        const std::int64_t number = asset.number;
        // The identity comes from the asset, not from the row index, so a row stays tied to its
        // entry when a filter moves it to another position.
        return kit::Button(label, [controls, number] { controls.select(number); })
            .buttonStyle(kit::PlainButtonStyle())
            .id(asset.id);
    });
    return kit::ScrollView(rows)
        .scrollIndicators(kit::ScrollIndicatorVisibility::visible)
        .frame(std::nullopt, height)
        .accessibilityIdentifier("catalogList");
}

// Builds the section for one selected entry. The asset is read only while the views are made; the
// callbacks keep the controls and the search text, so they do not depend on the reference.
kit::View WorldCatalogControls::inspection(const CatalogAsset& asset, const std::string& query) const
{
    AppModel* m = model;
    const WorldCatalogControls controls = *this;
    const bool inspecting = m->worldCatalog.get().inspect;
    // Three indices make a triangle, counted on the first level of detail: 3600 indices show as
    // 1200. An entry without levels shows 0 and its empty list is not indexed.
    const std::int64_t triangles = asset.lods.empty() ? 0 : asset.lods[0].indexCount / 3;
    // The isolate toggle is disabled while inspection is off, but its stored value is left alone.
    // Previous and Next send -1 and 1 together with the current search text. The angle limits pass
    // through float on purpose: the field is a float, and pi rounded to float is slightly above
    // the double value, so a plain double limit would let the stored end value read back outside
    // the slider's range.
    return kit::VStack(
        kit::HAlign::leading, 14,
        {kit::Divider(),
         kit::HStack({kit::Text(text(asset.name.c_str(), asset.nameEn.c_str()))
                          .font(kit::Font::system(13, kit::FontWeight::medium)),
                      kit::Spacer(),
                      kit::Text(std::to_string(triangles) + " △")
                          .font(kit::Font::system(10, kit::FontWeight::regular, kit::FontDesign::monospaced))
                          .foregroundColor(DazirTheme::muted())}),
         kit::Toggle(text("近看选中的对象", "Inspect selected object"),
                     flag(m, &WorldCatalogSettings::inspect)),
         kit::Toggle(text("独立检视 · 看清完整模型", "Isolate · inspect the complete model"),
                     flag(m, &WorldCatalogSettings::isolate))
             .disabled(!inspecting),
         kit::HStack(
             {kit::Button(text("上一件", "Previous"), [controls, query] { controls.step(-1, query); }),
              kit::Button(text("下一件", "Next"), [controls, query] { controls.step(1, query); }),
              kit::Spacer(),
              kit::Button(text("回到星球", "Back to planet"), [controls] { controls.backToPlanet(); })})
             .font(kit::Font::system(11)),
         labelledSlider(text("观察距离", "Viewing distance"),
                        number(m, &WorldCatalogSettings::inspectionDistance), 0.55, 2.5),
         labelledSlider(text("观察角度", "Viewing angle"), number(m, &WorldCatalogSettings::inspectionAngle),
                        -double(std::numbers::pi_v<float>), double(std::numbers::pi_v<float>))});
}

kit::View WorldCatalogControls::motionControls() const
{
    AppModel* m = model;
    const WorldCatalogControls controls = *this;
    // The speed slider ends at 0.1, so standstill is set by the pause toggle, not by speed. The
    // readout has a fixed width, which keeps the slider from changing length as the digits change;
    // 1.25 shows as "1.25×".
    return kit::VStack(
        kit::HAlign::leading, 14,
        {kit::Divider(),
         kit::HStack(
             {kit::Toggle(text("暂停对象动作", "Pause object motion"), flag(m, &WorldCatalogSettings::paused))
                  .fixedSize(),
              kit::Spacer(), kit::Button(text("步进", "Step"), [controls] { controls.stepTime(); })}),
         kit::HStack(
             kit::VAlign::center, 8,
             {kit::Text(text("速度", "Speed")).font(kit::Font::system(11)),
              kit::Slider(number(m, &WorldCatalogSettings::speed),
                          {.minimum = 0.1, .maximum = 2.0, .step = std::nullopt, .onEditingChanged = {}})
                  .accessibilityLabel(text("速度", "Speed")),
              kit::Text(formatted("%.2f×", m->worldCatalog.get().speed))
                  .font(kit::Font::system(10, kit::FontWeight::regular, kit::FontDesign::monospaced))
                  .frame(44, std::nullopt)}),
         kit::Toggle(text("强制精细模型（检查 LOD）", "Force detailed meshes (LOD review)"),
                     flag(m, &WorldCatalogSettings::forceDetail))});
}

// The query is the text as of this pass, used for filtering; the binding is what the search field
// writes to, which leads to a new pass with the new text.
kit::View WorldCatalogControls::page(const std::string& query, kit::Binding<std::string> queryBinding) const
{
    AppModel* m = model;
    const WorldCatalogControls controls = *this;
    // One copy serves the whole pass, so the filter, the site controls and the selection agree
    // with each other.
    const WorldCatalogSettings settings = m->worldCatalog.get();
    const std::vector<CatalogAsset> shown = filtered(catalog, settings.zone, query);
    // Views appear in the order they are pushed. The 50 in the heading and in the toggle is fixed
    // text, not a count of the manifest. The volcano button raises a counter instead of setting a
    // flag, so every press is a new value and nothing has to reset it.
    std::vector<kit::View> column{
        kit::HStack(kit::VAlign::center, std::nullopt,
                    {kit::SymbolImage("cube.transparent").foregroundColor(DazirTheme::sea()),
                     kit::Text(text("世界陈列 · 开发预览", "World collection · Development"))
                         .font(kit::Font::system(16, kit::FontWeight::medium)),
                     kit::Spacer(), kit::Text("50").monospacedDigit().foregroundColor(DazirTheme::muted())}),
        kit::Text(
            text(
                "世界里的生命按演化逐步定居。这里的检视与全量展示只用于开发，不写入生活或发现记录，返回后恢复"
                "真实世界。",
                "Life settles in the world through succession. Inspection and the full display are for "
                "development only, write no life or discovery records, and end when you return."))
            .font(kit::Font::system(11))
            .foregroundColor(DazirTheme::muted())
            .fixedSize(false, true),
        kit::Toggle(text("开发全量展示 · 50 类", "Development display · All 50 types"),
                    flag(m, &WorldCatalogSettings::enabled)),
        kit::Button(text("预览火山苏醒 · 不改变世界", "Preview the volcano · world unchanged"),
                    [m] { m->volcanoPreviewToken = m->volcanoPreviewToken.get() + 1; })
            .font(kit::Font::system(11))
            .accessibilityIdentifier("previewVolcano"),
    };
    std::vector<kit::View> scenic{
        kit::Button(text("灯火海湾", "Lantern bay"), [controls] { controls.visit(1); }),
        kit::Button(text("浅海大堡礁", "Barrier reef"), [controls] { controls.visit(2); }), kit::Spacer()};
    // A site number of 1 or more means a site is being visited; below that there is nothing to
    // return from, so the button is left out. The drag and pinch hint further down follows the
    // same condition.
    if (settings.scenicSite >= 1) {
        scenic.push_back(kit::Button(text("返回", "Return"), [controls] { controls.leaveSite(); }));
    }
    column.push_back(kit::HStack(std::move(scenic)).font(kit::Font::system(11)));
    column.push_back(kit::Toggle(text("发光漂流物 · 大小错落", "Luminous drift · varied sizes"),
                                 flag(m, &WorldCatalogSettings::luminousDrift)));
    // Runs from 0 to twice the normal factor of 1, with the readout rounded to one decimal: 1.26
    // shows as "1.3×".
    column.push_back(
        kit::HStack(
            kit::VAlign::center, 8,
            {kit::Text(text("水面灯光", "Water lighting")),
             kit::Slider(number(m, &WorldCatalogSettings::glowStrength),
                         {.minimum = 0, .maximum = 2, .step = std::nullopt, .onEditingChanged = {}})
                 .accessibilityLabel(text("水面灯光", "Water lighting")),
             kit::Text(formatted("%.1f×", settings.glowStrength)).monospacedDigit().frame(32, std::nullopt)})
            .font(kit::Font::system(11)));
    if (settings.scenicSite >= 1) {
        column.push_back(kit::Text(text("拖动环顾 · 双指捏合调节距离", "Drag to orbit · pinch to zoom"))
                             .font(kit::Font::system(10))
                             .foregroundColor(DazirTheme::muted()));
    }
    // The first of each pair is the key kept in the settings and handed to the filter, the second
    // the label. Keys must stay the same in both languages, or a language change would leave the
    // stored zone without a matching choice.
    const std::vector<std::pair<std::string, std::string>> zones{{"all", text("全部", "All")},
                                                                 {"surface", text("海面", "Surface")},
                                                                 {"underwater", text("水下", "Underwater")},
                                                                 {"land", text("陆地", "Land")},
                                                                 {"sky", text("天空", "Sky")},
                                                                 {"space", text("太空", "Space")}};
    // Written out by hand because the two binding helpers above cover bool and float fields, not
    // strings; it follows the same copy, change and assign pattern.
    kit::Binding<std::string> zone{[m] { return m->worldCatalog.get().zone; },
                                   [m](std::string value) {
                                       WorldCatalogSettings now = m->worldCatalog.get();
                                       now.zone = std::move(value);
                                       m->worldCatalog = now;
                                   }};
    column.push_back(kit::Picker(text("环境", "Habitat"), zone, zones, kit::PickerStyle::menu));
    column.push_back(kit::TextField(text("查找名称或编号", "Find name or number"), queryBinding)
                         .accessibilityIdentifier("catalogSearch"));
    column.push_back(list(shown));
    // Looked up in the full manifest, so narrowing the search does not close the inspection of an
    // entry that is no longer listed. No manifest or an unknown number leaves the section out.
    if (const CatalogAsset* picked = catalog ? catalog->asset(settings.selected) : nullptr) {
        column.push_back(inspection(*picked, query));
    }
    column.push_back(motionControls());
    // A null manifest and an empty one are reported alike; the rest of the page stays in place
    // above the message.
    if (!catalog || catalog->assets.empty()) {
        column.push_back(
            kit::Text(text("资产资源未加载，请重新构建。", "Assets are unavailable. Rebuild the app."))
                .foregroundColor(kit::Color::rgb(1, 0.58, 0))
                .accessibilityIdentifier("catalogMissing"));
    }
    // The inner background colours the content, the outer one the whole scroll area, so no other
    // colour shows below a page shorter than its panel.
    return kit::ScrollView(
               kit::VStack(kit::HAlign::leading, 14, std::move(column))
                   .font(kit::Font::system(12))
                   .foregroundColor(DazirTheme::paper())
                   .padding(18)
                   .frame(kit::FrameBounds{.maxWidth = fillOffered, .alignment = kit::Alignment::leading()})
                   .background(kit::Shape::rectangle(), DazirTheme::ink()))
        .scrollIndicators(kit::ScrollIndicatorVisibility::visible)
        .frame(kit::FrameBounds{.maxWidth = fillOffered, .maxHeight = fillOffered})
        .background(kit::Shape::rectangle(), DazirTheme::ink());
}

// The search text lives in the component's state, so it survives rebuilding but is not part of the
// model's settings. The closure takes a copy of the controls, as this object may be a temporary.
kit::View WorldCatalogControls::body() const
{
    const WorldCatalogControls controls = *this;
    return kit::Component("WorldCatalogControls", [controls](kit::ViewContext& context) {
        auto query = context.state<std::string>("query", "");
        return controls.page(query.get(), query.binding());
    });
}

} // namespace velmora
