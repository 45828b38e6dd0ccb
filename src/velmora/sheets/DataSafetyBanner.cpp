/*
 * Builds the notices of the main window from the model: a capsule for a development instance and a
 * box for a read-only record. body() decides which of them apply and stacks them, development
 * notice first. It tells the read-only box whether the other stands above it, because that sets
 * the box's distance from the top. The box's button asks the model to reopen the record once the
 * other owner has exited.
 */
#include "velmora/sheets/DataSafetyBanner.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View DataSafetyBanner::developmentNotice(const std::string& badge) const
{
    using namespace kit;
    // dataPathOverridden picks both the short label and the hover text, so the two tell the same
    // story about where the data lies.
    const std::string place = L10n::text(dataPathOverridden ? "指定数据目录" : "独立数据");
    const std::string help =
        L10n::text(dataPathOverridden ? "这是开发版本，数据目录由 VELMORA_DATA_PATH 指定。"
                                      : "这是开发版本，使用独立的数据目录和偏好，不读写正式记录。");
    // The first padding lies inside the capsule and gives it its shape; the last one comes after
    // the background and only moves the finished capsule down by 8.
    return Text(badge + " · " + place)
        .font(Font::system(10, FontWeight::semibold))
        .foregroundColor(DazirTheme::ink())
        .padding(EdgeInsets{3, 8, 3, 8})
        .background(Shape::capsule(CornerStyle::continuous).fill(DazirTheme::sand()))
        .help(help)
        .accessibilityIdentifier("developmentNotice")
        .padding(EdgeInsets{8, 0, 0, 0});
}

kit::View DataSafetyBanner::readOnlyNotice(bool afterDevelopmentNotice) const
{
    using namespace kit;
    // Chooses the wording and enables the button together: while the other instance is running the
    // text says to wait, and reloading is disabled.
    const bool ownerExited = model->recordOwnerExited.get();
    const std::string detail =
        L10n::text(ownerExited ? "另一个Sorelle已退出。重新载入最新记录后，即可正常保存。"
                               : "这里的改动不会保存。另一个Sorelle退出后，可以重新载入。");
    // The button's action holds the model weakly, so a view still on screen does not prolong its
    // life.
    auto weakModel = std::weak_ptr<AppModel>(model);
    const Shape box = Shape::roundedRectangle(10, CornerStyle::continuous);
    View reload = Button(Text(L10n::text("重新载入")).underline(),
                         [weakModel] {
                             if (auto m = weakModel.lock())
                                 m->reopenRecord();
                         })
                      .buttonStyle(PlainButtonStyle())
                      .foregroundColor(DazirTheme::sea())
                      .disabled(!ownerExited)
                      .accessibilityIdentifier("reopenRecord");
    // The fill and the border use the same shape and must follow the inner padding to enclose it.
    // The outer padding is 34 when the box stands alone and 0 below the development notice, where
    // the stack's spacing of 8 separates them.
    return HStack(VAlign::center, 12,
                  {SymbolImage("lock").foregroundColor(DazirTheme::sand()),
                   VStack(HAlign::leading, 3,
                          {Text(L10n::text("另一个Sorelle正在使用这份记录，本窗口只读")),
                           Text(detail)
                               .foregroundColor(DazirTheme::muted())
                               .accessibilityIdentifier("readOnlyDetail")}),
                   reload})
        .font(Font::system(11))
        .foregroundColor(DazirTheme::paper())
        .padding(EdgeInsets{9, 14, 9, 14})
        .background(box.fill(DazirTheme::ink().opacity(0.88)))
        .overlay(box.strokeBorder(DazirTheme::line(), 1))
        .accessibilityIdentifier("readOnlyNotice")
        .padding(EdgeInsets{afterDevelopmentNotice ? 0.0 : 34.0, 0, 0, 0});
}

kit::View DataSafetyBanner::body() const
{
    using namespace kit;
    std::vector<View> notices;
    const auto& badge = model->instanceBadge();
    if (badge)
        notices.push_back(developmentNotice(*badge));
    if (model->recordReadOnly.get())
        notices.push_back(readOnlyNotice(badge.has_value()));
    // With nothing to say it returns an empty view, not a stack without children.
    if (notices.empty())
        return EmptyView();
    return VStack(HAlign::center, 8, notices);
}

} // namespace velmora
