/*
 * Lays out a heading row whose spacer pushes the detail to the far end; an empty detail becomes an
 * empty view, so no blank text is drawn.
 */
#include "velmora/ui/DazirSectionTitle.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View DazirSectionTitle::body() const
{
    using namespace kit;
    return HStack(
        VAlign::center, std::nullopt,
        {Text(title).font(Font::system(14, FontWeight::medium)).foregroundColor(DazirTheme::paper()),
         Spacer(),
         detail.empty() ? EmptyView()
                        : Text(detail).font(Font::system(11)).foregroundColor(DazirTheme::muted())});
}

} // namespace velmora
