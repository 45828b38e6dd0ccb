/*
 * Builds a row of text and a cancel button while the model has a parked menu action, and an empty
 * view without one or without a model.
 */
#include "velmora/menubar/PendingMenuActionNotice.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View PendingMenuActionNotice::body() const
{
    using namespace kit;
    if (!model || !model->hasPendingMenuAction.get()) {
        return EmptyView();
    }
    // The button's closure outlives this call, so it holds the model weakly: the view does not
    // keep the model alive, and a click after its end does nothing.
    std::weak_ptr<AppModel> weakModel = model;
    View cancel = Button(L10n::text("取消"), [weakModel] {
                      if (auto held = weakModel.lock()) {
                          held->cancelMenuAction();
                      }
                  }).accessibilityIdentifier("pendingMenuActionCancel");
    return HStack(VAlign::center, 8,
                  {Text(L10n::text("完成或关闭当前面板后，将执行刚才选择的菜单操作。")), Spacer(), cancel})
        .font(Font::system(12))
        .foregroundColor(DazirTheme::paper())
        .padding(14)
        .background(Shape::rectangle().fill(DazirTheme::ink()))
        .accessibilityIdentifier("pendingMenuActionNotice");
}

} // namespace velmora
