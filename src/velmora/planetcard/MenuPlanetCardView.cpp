/*
 * Builds the tray's planet card as a view tree: the painted picture if the card has one, otherwise
 * a text placeholder of the same size, with a caption underneath. The picture node shares
 * ownership of its image, so it can still draw it if the card lets go of it.
 */
#include "velmora/planetcard/MenuPlanetCardView.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/planetcard/MenuPlanetCard.hpp"

namespace velmora {

namespace {

// Twice the painted 160 × 95 pixels; a fractional ratio would make nearest sampling produce blocks
// of uneven size.
constexpr double pictureWidth = 320;
constexpr double pictureHeight = 190;

// The card's picture stretched over its frame with nearest-pixel sampling.
class PixelPictureNode final : public kit::Node {
  public:
    explicit PixelPictureNode(std::shared_ptr<const kit::Image> image) : image_(std::move(image)) {}
    kit::Role role() const override { return kit::Role::image; }
    bool isDrawingLeaf() const override { return true; }
    // Ignores the proposal, so the picture asks for the same size whatever room is offered.
    kit::Size sizeThatFits(kit::Element&, kit::ProposedSize, kit::LayoutContext&) const override
    {
        return {pictureWidth, pictureHeight};
    }
    void draw(const kit::Element& e, kit::DrawContext& ctx) const override
    {
        // Needs a non-null image: MenuPlanetCardView makes this node only when the card has a
        // picture.
        ctx.canvas.drawImage(*image_, e.frame, kit::ImageSampling::nearest);
    }

  private:
    std::shared_ptr<const kit::Image> image_;
};

kit::View placeholder(const MenuPlanetCard& card)
{
    // The fill takes the picture's exact size, so the layout stays put when the first picture
    // replaces it.
    return kit::ZStack({kit::EmptyView()
                            .frame(pictureWidth, pictureHeight)
                            .background(kit::Shape::rectangle(), kit::Color::rgb(0.94, 0.93, 0.87)),
                        kit::Text(L10n::text(card.placeholderText()))
                            .font(kit::Font::system(12, kit::FontWeight::medium))
                            .foregroundColor(kit::Color::black(0.5))
                            .lineLimit(1)
                            .padding(14, 78)});
}

} // namespace

kit::View MenuPlanetCardView(const MenuPlanetCard& card)
{
    const auto& picture = card.picture();
    const kit::View face =
        picture ? kit::View(std::make_shared<PixelPictureNode>(picture)) : placeholder(card);
    const kit::View caption = kit::Text(L10n::text("此刻的星球"))
                                  .font(kit::Font::system(11, kit::FontWeight::medium))
                                  .lineLimit(1)
                                  .frame(pictureWidth - 4, 17, kit::Alignment::leading());
    // Picture and caption heights add up to 207 of the card's 220 points; top alignment leaves the
    // spare room below the caption.
    return kit::VStack(
               {face.frame(pictureWidth, pictureHeight).clipShape(kit::Shape::roundedRectangle(9)), caption},
               1)
        .frame(menuPlanetCardSize.width, menuPlanetCardSize.height, kit::Alignment::top())
        .accessibilityIdentifier("menuPlanetCard")
        .accessibilityLabel(L10n::text("此刻的星球"));
}

} // namespace velmora
