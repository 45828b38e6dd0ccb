/*
 * Fills the launcher view from the current model, the panel's local state and its services. Each
 * build reads the model once for looks and texts, and the tiles' actions read it again when
 * clicked. Some actions switch a page or a setting and leave the panel open, while others close
 * the panel first and then act. Developer rows are supplied only while the developer tools are
 * shown.
 */
#include "velmora/tools/ShellToolsPanel.hpp"

#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"

namespace velmora {

namespace {

// The title is a localisation key and is looked up here, whereas the help must arrive localised.
// An empty isOn marks a tile with no on or off state, which is different from false.
GlyphTileItem tile(std::string id, const char* title, std::string symbol, DazirHue hue,
                   std::optional<bool> isOn, GlyphMotion motion, std::string help,
                   std::function<void()> action, bool opensPage = false)
{
    return {std::move(id), L10n::text(title), std::move(symbol), hue, isOn, motion,
            opensPage,     std::move(help),   std::move(action)};
}

} // namespace

// Either the visibility setting or this launch's reveal is enough.
bool ShellToolsPanel::developerToolsShown() const
{
    return model->developerToolsVisible.get() || model->developerToolsRevealedThisLaunch.get();
}

ShellLauncherView ShellToolsPanel::launcher(const Local& local) const
{
    ShellLauncherView view;
    view.sections = launcherSections(local);
    view.lab = labTile();
    view.labSubtitle = L10n::text("可选的头带与训练");
    view.developerRows = developerRows(local);
    view.developerOpen = local.developerOpen.binding();
    // Motion needs both the app's and the system's reduce-motion settings to be off.
    view.motion = !model->reducedMotion.get() && !local.systemReduceMotion;
    if (model->worldInstrumentEnabled.get()) {
        view.hint =
            ShellLauncherHint{"pianokeys", DazirHue::instrument, L10n::text("点一下海洋，再弹 A–; 和 Z–/")};
    }
    // The launcher gets what remains below the header; a panel shorter than the header gives 0
    // instead of a negative height.
    view.height = std::max(size.height - headerHeight, 0.0);
    view.width = size.width;
    return view;
}

std::vector<ShellLauncherSection> ShellToolsPanel::launcherSections(const Local& local) const
{
    // The actions outlive this call, so they capture copies of the pointer, the bindings and the
    // callbacks and never the panel itself. The model must outlive them.
    AppModel* m = model;
    const auto page = local.page;
    const auto pinned = cameraPinned;
    const std::function<void()> closeFirst = close;
    // Wraps an action so that the panel closes before it runs. A missing close callback is
    // skipped, but the wrapped action is called unchecked and must not be empty.
    const auto closing = [closeFirst](std::function<void()> then) {
        return [closeFirst, then] {
            if (closeFirst) {
                closeFirst();
            }
            then();
        };
    };
    // These values only choose symbols, help texts and on states. The actions read the current
    // value when clicked, so a second click flips the setting back even if the tile has not been
    // rebuilt.
    const bool soundOn = m->soundEnabled.get();
    const bool isPinned = pinned.get();
    const bool instrumentOn = m->worldInstrumentEnabled.get();

    std::vector<GlyphTileItem> world{
        tile(
            "weather", "天气", "cloud.sun.fill", DazirHue::weather, std::nullopt, GlyphMotion::bounce,
            L10n::text("天气与演奏"), [page] { page.set(ShellToolsPage::atmosphere); }, true),
        tile(
            "life", "生命", "leaf.fill", DazirHue::life, std::nullopt, GlyphMotion::bounce,
            L10n::text("这片海的生命"), [page] { page.set(ShellToolsPage::life); }, true),
        tile("sound", "海浪声", soundOn ? "speaker.wave.3.fill" : "speaker.slash.fill", DazirHue::sound,
             soundOn, GlyphMotion::variableColor, L10n::text(soundOn ? "关闭海浪声" : "打开海浪声"),
             [m] { m->soundEnabled = !m->soundEnabled.get(); }),
        tile("camera", "视角", "camera.viewfinder", DazirHue::camera, isPinned, GlyphMotion::bounce,
             L10n::text(isPinned ? "收起镜头控件" : "显示镜头控件"), [pinned] { pinned.set(!pinned.get()); }),
    };
    std::vector<GlyphTileItem> mine;
    // In compact mode these two tiles come first, so "mine" has 5 items and fills a second row;
    // otherwise it has 3.
    if (compact) {
        mine.push_back(tile("footprints", "足迹", "sparkles", DazirHue::footprints, std::nullopt,
                            GlyphMotion::bounce, L10n::text("生活足迹"),
                            closing([m] { m->showFootprints = true; })));
        mine.push_back(tile("review", "回顾", "moon.fill", DazirHue::review, std::nullopt,
                            GlyphMotion::bounce, L10n::text("今日回顾"), closing([m] { m->openReview(); })));
    }
    mine.push_back(
        tile("instrument", "演奏", "pianokeys", DazirHue::instrument, instrumentOn, GlyphMotion::wiggle,
             L10n::text("键盘演奏") + " · " +
                 L10n::text("关闭此面板，点一下海洋，再弹奏两排琴键。近处清亮，远处悠长。演奏时用方向键移"
                            "动；输入文字时不发声。"),
             [m] { m->setWorldInstrument(!m->worldInstrumentEnabled.get()); }));
    const auto next = services.nextTurn;
    const auto openCollection = services.openCollection;
    mine.push_back(tile("collection", "藏品", "square.stack.3d.up.fill", DazirHue::collection, std::nullopt,
                        GlyphMotion::bounce, L10n::text("心海藏品"), closing([next, openCollection] {
                            // The panel is gone before the collection comes in.
                            if (next && openCollection) {
                                // Opening is handed to nextTurn rather than called directly. If
                                // either service is missing, the tile just closes the panel.
                                next(openCollection);
                            }
                        })));
    const auto gift = services.giftCard;
    mine.push_back(tile("gift", "一份礼物", "gift.fill", DazirHue::gift, std::nullopt, GlyphMotion::bounce,
                        "", closing([gift] {
                            // Without a gift card the click still closes the panel and does
                            // nothing more.
                            if (gift) {
                                gift->present();
                            }
                        })));
    return {{"world", L10n::text("世界"), std::move(world)}, {"mine", L10n::text("我的"), std::move(mine)}};
}

// Unlike the sound and camera tiles, this one closes the panel before it flips its setting,
// whether the lab is being shown or put away.
GlyphTileItem ShellToolsPanel::labTile() const
{
    AppModel* m = model;
    const bool shown = m->showLab.get();
    const std::function<void()> closeFirst = close;
    return tile("lab", "实验室", "waveform.path.ecg", DazirHue::lab, shown, GlyphMotion::breathe,
                shown ? L10n::text("收起实验室")
                      : L10n::text("实验室") + " · " + L10n::text("可选的头带与训练"),
                [closeFirst, m] {
                    if (closeFirst) {
                        closeFirst();
                    }
                    m->showLab = !m->showLab.get();
                });
}

std::vector<GlyphTileItem> ShellToolsPanel::developerRows(const Local& local) const
{
    // An empty list makes the launcher leave out the whole footer, not just its rows.
    if (!developerToolsShown()) {
        return {};
    }
    const auto page = local.page;
    // The rows switch the page binding and do not close the panel, so the chosen page opens inside
    // it.
    return {
        tile("catalog", "世界陈列 · 50 项资产", "cube.transparent", DazirHue::collection, std::nullopt,
             GlyphMotion::bounce, "", [page] { page.set(ShellToolsPage::catalog); }),
        tile("aurora", "极光调色台", "sparkles", DazirHue::lab, std::nullopt, GlyphMotion::bounce, "",
             [page] { page.set(ShellToolsPage::aurora); }),
    };
}

} // namespace velmora
