/*
 * Draws one start suggestion as a full card or, when compact, as a one-line chip. body() wraps
 * either shape in a component that holds the hover flag and passes it in, so card() and chip()
 * only turn selection and hover into looks. Both give the button the same action, and both use one
 * tint for seed copies and another for the rest. Only the card has an emblem, which prefers a
 * decoded preview image and otherwise keeps the symbol.
 */
#include "velmora/dashboard/StartSuggestionCard.hpp"

#include "kit/foundation/Resources.hpp"
#include "kit/image/ImageDecoder.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Image.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/StartSuggestionStrip.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <fstream>
#include <iterator>
#include <map>

namespace velmora {

using namespace kit;

namespace {

constexpr double emblemSide = 32;

// A preview image the application's resources hold under `name`, decoded once per name (main thread).
std::shared_ptr<const Image> previewImage(const std::string& name)
{
    // The cache lives until the program ends and is never trimmed, so it grows by one entry per
    // distinct name.
    static std::map<std::string, std::shared_ptr<const Image>> decoded;
    if (const auto found = decoded.find(name); found != decoded.end()) {
        return found->second;
    }
    // Stays null when the resource is missing or can't be decoded. The null is cached too, so a
    // failed name is not looked up again, and callers must test the result.
    std::shared_ptr<const Image> image;
    if (const auto url = Resources::main().url(name, "png")) {
        std::ifstream in(*url, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        if (const auto pixels = ImageDecoder::platform().decodeOverWhite(bytes, 96)) {
            auto made = std::make_shared<Image>(pixels->width, pixels->height, 2);
            for (std::size_t i = 0; i < std::size_t(pixels->width) * std::size_t(pixels->height); ++i) {
                // Four bytes per pixel are packed into one opaque word with red above green above
                // blue: 10, 20, 30 becomes 0xFF0A141E. The fourth byte is not read, as alpha is
                // set to full.
                const auto* p = &pixels->rgba[i * 4];
                made->data()[i] = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            }
            image = made;
        }
    }
    decoded.emplace(name, image);
    return image;
}

} // namespace

View StartSuggestionCard::emblem() const
{
    const Color tint = suggestion.isSeedCopy() ? DazirTheme::sea() : DazirTheme::sand();
    RadialGradient glow;
    glow.stops = {{tint.opacity(0.32), 0}, {tint.opacity(0.06), 1}};
    glow.center = UnitPoint::topLeading();
    // The radii are given as fractions of the emblem's side: 1 of 32 is 0.03125 and 26 of 32 is
    // 0.8125.
    glow.startRadius = 1.0 / emblemSide;
    glow.endRadius = 26.0 / emblemSide;
    View inside = SymbolImage(StartSuggestionStrip::symbolName(suggestion))
                      .font(Font::system(13))
                      .foregroundColor(tint);
    // The symbol made above remains unless a name is given and its image loads. The image is inset
    // to 24 of the 32 points, leaving 4 on each side inside the circle.
    if (suggestion.previewImageName) {
        if (const auto image = previewImage(*suggestion.previewImageName)) {
            inside = ImageView(image).frame(emblemSide - 8, emblemSide - 8);
        }
    }
    return inside.frame(emblemSide, emblemSide)
        .background(Shape::circle().fill(Paint(glow)))
        .overlay(Shape::circle().strokeBorder(tint.opacity(0.35), 0.8));
}

View StartSuggestionCard::card(bool hovering) const
{
    const Color tint = suggestion.isSeedCopy() ? DazirTheme::sea() : DazirTheme::sand();
    const std::string reason = StartSuggestionStrip::reasonText(suggestion.reason);
    std::vector<View> row{
        emblem(),
        VStack(HAlign::leading, 3,
               {Text(text)
                    .font(Font::system(13))
                    .foregroundColor(DazirTheme::paper())
                    .lineLimit(2)
                    .fixedSize(false, true),
                Text(reason).font(Font::system(10.5)).foregroundColor(tint.opacity(0.85)).lineLimit(1)}),
        Spacer(0)};
    // The spacer that ends the row pushes this mark to the trailing edge.
    if (selected) {
        row.push_back(
            SymbolImage("checkmark").font(Font::system(10, FontWeight::semibold)).foregroundColor(tint));
    }
    const Shape shape = Shape::roundedRectangle(13, CornerStyle::continuous);
    // Selection outranks hover, so a selected card keeps 0.16 under the pointer. The border below
    // follows the same order.
    const double fill = selected ? 0.16 : hovering ? 0.09 : 0.055;
    View label =
        HStack(VAlign::center, 10, row)
            .padding(EdgeInsets{10, 11, 10, 11})
            .frame(FrameBounds{.minWidth = 0,
                               .maxWidth = std::numeric_limits<double>::infinity(),
                               .minHeight = 58,
                               .alignment = Alignment::leading()})
            .background(shape.fill(Paint::linear({tint.opacity(fill), Color::white(0.02)},
                                                 UnitPoint::topLeading(), UnitPoint::bottomTrailing())))
            .overlay(selected ? shape.strokeBorder(tint.opacity(0.75), 1.2)
                              : shape.strokeBorder(Color::white(hovering ? 0.16 : 0.08), 1))
            .contentShape(shape);
    // The label cuts the text at two lines, so the help repeats it in full; the accessibility
    // label joins text and reason into one phrase.
    return Button(label, action)
        .buttonStyle(PlainButtonStyle())
        .help(text)
        .accessibilityLabel(text + ", " + reason);
}

View StartSuggestionCard::chip(bool hovering) const
{
    const Color tint = suggestion.isSeedCopy() ? DazirTheme::sea() : DazirTheme::sand();
    const std::string reason = StartSuggestionStrip::reasonText(suggestion.reason);
    const Shape capsule = Shape::capsule();
    View label = HStack(VAlign::center, 7,
                        {SymbolImage(StartSuggestionStrip::symbolName(suggestion))
                             .font(Font::system(11))
                             .foregroundColor(tint),
                         Text(text).font(Font::system(12)).foregroundColor(DazirTheme::paper()).lineLimit(1)})
                     .padding(EdgeInsets{8, 12, 8, 12})
                     .background(capsule.fill(tint.opacity(selected   ? 0.18
                                                           : hovering ? 0.10
                                                                      : 0.06)))
                     .overlay(capsule.strokeBorder(
                         selected ? tint.opacity(0.75) : Color::white(hovering ? 0.16 : 0.08), 1))
                     .contentShape(capsule);
    // The chip has no room for the reason, so it appears in the help here, unlike on the card,
    // which prints it.
    return Button(label, action)
        .buttonStyle(PlainButtonStyle())
        .help(text + " · " + reason)
        .accessibilityLabel(text + ", " + reason);
}

View StartSuggestionCard::body() const
{
    // The component's builder may run after this object is gone, so it captures a copy and not
    // this.
    const StartSuggestionCard self = *this;
    return Component("StartSuggestionCard", [self](ViewContext& ctx) {
        // The hover flag belongs to the component's state, not to the card value. onHover writes
        // it through the captured handle, and the next build reads it to choose the fill and
        // border.
        auto hovering = ctx.state<bool>("hovering", false);
        const bool over = hovering.get();
        return (self.compact ? self.chip(over) : self.card(over)).onHover([hovering](bool inside) {
            hovering.set(inside);
        });
    });
}

} // namespace velmora
