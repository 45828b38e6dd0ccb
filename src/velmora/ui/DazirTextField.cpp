#include "velmora/ui/DazirTextField.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View DazirTextField::body() const
{
    using namespace kit;
    const Shape shape = Shape::roundedRectangle(11, CornerStyle::continuous);
    View field =
        TextField(placeholder, text, multiline ? Axis::vertical : Axis::horizontal).font(Font::system(14));
    // Assistive tools read the field by its title; the placeholder it shows while empty describes it.
    field = (multiline ? field.lineLimit(2, 4) : field.lineLimit(1)).accessibilityLabel(title);
    return VStack(
        HAlign::leading, 9,
        {Text(title).font(Font::system(13, FontWeight::medium)).foregroundColor(DazirTheme::paper()),
         field.padding(15)
             .background(Shape::rectangle().fill(Color::white(0.035)))
             .clipShape(shape)
             .overlay(shape.stroke(DazirTheme::line(), 1))});
}

} // namespace velmora
