/*
 * Draws the link that leads from the footprints sheet to the collection and counts what the
 * collection holds. A click only sets a flag on the controller and closes the sheet;
 * CollectionHost, which watches the sheet's state, opens the collection later.
 */
#include "velmora/collection/CollectionFootprintLink.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

std::string CollectionFootprintLink::text(const tessavin::CollectionModel& collection)
{
    // With 3 lives, 2 visitors and 4 milestones the link shows 5 and 4.
    return L10n::format("心海藏品：{0} 种生命 · {1} 件旅程纪念",
                        collection.lives.size() + collection.visitors.size(), collection.journey.size());
}

kit::View CollectionFootprintLink::body() const
{
    using namespace kit;
    const View label =
        HStack(VAlign::center, 8,
               {SymbolImage("rectangle.stack").foregroundColor(DazirTheme::sea()).accessibilityHidden(),
                Text(text(collection->collection.get())),
                SymbolImage("chevron.right").font(Font::system(10)).accessibilityHidden()})
            .font(Font::system(12))
            .foregroundColor(DazirTheme::muted())
            .contentShape(Shape::rectangle());
    // The button holds the model weakly and the controller as a plain pointer, so the controller
    // must outlive the button.
    const std::weak_ptr<AppModel> weak = model;
    CollectionController* controller = collection;
    return Button(label,
                  [weak, controller] {
                      // Set before the sheet closes, because the host reads this flag when it
                      // hears of the closing. In the other order it could find the flag unset and
                      // open nothing.
                      controller->opensAfterSheet = true;
                      if (const auto m = weak.lock()) {
                          m->showFootprints = false;
                      }
                  })
        .buttonStyle(PlainButtonStyle())
        .accessibilityIdentifier("openCollection");
}

} // namespace velmora
