#pragma once

#include "kit/foundation/Uuid.hpp"
#include "kit/ui/Color.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/ScrollViewReader.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/collection/CollectionDay.hpp"
#include "tessavin/collection/CollectionKeepsake.hpp"
#include "tessavin/collection/CollectionModel.hpp"
#include "velmora/collection/CollectionInteractiveModel.hpp"
#include "velmora/collection/CollectionPreviewSource.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class AppModel;
class CollectionController;
class CollectionPreviewCache;

/// The sheet's size, margins and row spacing for a main window size.
struct CollectionSheetLayout {
    bool compact = false;
    double spacing = 20;
    double margin = 32;
    double width = 680;
    double height = 700;

    static CollectionSheetLayout forWindow(kit::Size window);
    /// The room the sections get: the sheet's width less its margins.
    double contentWidth() const { return width - 2 * margin; }
};

/// The columns of the sheet's card grids for the width they get: as many columns of at least 186 points
/// as fit with 12 between them, each at most 260 wide.
struct CollectionGridColumns {
    int count = 1;
    double width = 186;

    static constexpr double minimum = 186;
    static constexpr double maximum = 260;
    static constexpr double spacing = 12;
    static CollectionGridColumns forWidth(double width);
};

/// One button of the section bar.
struct CollectionSectionBarItem {
    std::string id;
    std::string label; ///< the Chinese source text
    std::int64_t count = 0;
    friend bool operator==(const CollectionSectionBarItem&, const CollectionSectionBarItem&) = default;
};

/// What the sea has received, in one sheet: lives, keepsakes, floats and journey milestones under a bar
/// that scrolls to each, with the large 3D preview over it when a card is pressed. It reads the
/// collection and writes only its own view state and, once per request, the controller's `scrollTarget`.
struct CollectionSheet {
    std::shared_ptr<AppModel> model;
    CollectionController* collection = nullptr;
    /// Closes the sheet.
    std::function<void()> dismiss;
    /// Runs a job on the main queue's next turn.
    std::function<void(std::function<void()>)> nextTurn;
    /// Runs a job on the main queue after a delay in seconds.
    std::function<void(double, std::function<void()>)> after;
    /// Flies the world's camera to a keepsake; empty once the world has gone.
    std::function<void(const kit::UUID&)> showKeepsake;
    kit::Size window{1360, 860};
    /// The process's preview cache unless one is given.
    std::shared_ptr<CollectionPreviewCache> cache;
    /// What the preview's live model needs from the window.
    CollectionModelServices previewServices;
    /// The desktop asks for less motion: the section bar jumps instead of gliding.
    bool systemReduceMotion = false;

    static constexpr double goSeeDelay = 0.35;
    /// How long the section bar's glide to a section takes (eased in and out).
    static constexpr double sectionGlide = 0.35;
    static constexpr std::size_t livesBeforeToggle = 6;
    /// What a row of cards is taken to be high before one is measured.
    static constexpr double estimatedCardHeight = 290;

    struct PreviewSelection {
        std::string id;
        CollectionPreviewSource source;
        std::string title;
        std::string detail;
        std::string date;
        std::string provenance;
        friend bool operator==(const PreviewSelection&, const PreviewSelection&) = default;
    };

    kit::View body() const;
    operator kit::View() const { return body(); }

    // The decisions of the sections, by themselves.
    static std::vector<CollectionSectionBarItem> sectionBarItems(const tessavin::CollectionModel& model);
    /// How many settled lives the grid shows.
    static std::size_t shownLives(std::size_t lives, bool showAll);
    static std::string keepsakeTitle(const tessavin::CollectionKeepsake& keepsake,
                                     const std::optional<std::string>& label);
    /// The card's caption: month/day within today's year, else year/month/day; "早于" when only a bound.
    static std::string cardCaption(const std::optional<tessavin::CollectionDay>& day,
                                   const std::string& today);
    /// The preview's date: always year/month/day.
    static std::string previewDate(const std::optional<tessavin::CollectionDay>& day);
    static std::string journeyDayLine(const std::optional<tessavin::CollectionDay>& day);

    // Shared pieces of the sections and cards.
    static kit::View invitation(const std::string& text, const std::string& icon);
    static kit::View cardBackground(const kit::Color& tint);

  private:
    struct Context;
    kit::View frame(Context& c) const;
    kit::View header(const CollectionSheetLayout& layout) const;
    kit::View footer() const;
    kit::View sectionBar(Context& c) const;
    kit::View sections(Context& c) const;
    kit::View livesSection(Context& c) const;
    kit::View keepsakesSection(Context& c) const;
    kit::View floatsSection(Context& c) const;
    kit::View journeySection(Context& c) const;
    kit::View lifeCard(Context& c, const tessavin::CollectionEntry& entry) const;
    kit::View keepsakeCard(Context& c, const tessavin::CollectionEntry& entry,
                           const tessavin::CollectionKeepsake& keepsake) const;
    kit::View modelCard(Context& c, const tessavin::CollectionEntry& entry,
                        const std::optional<CollectionPreviewSource>& source, const kit::Color& tint,
                        const std::string& title, const std::string& line, const std::string& provenance,
                        bool pending, std::function<void()> goSee) const;
    kit::View modelCardContent(Context& c, const std::optional<CollectionPreviewSource>& source, bool pending,
                               const std::string& title, const std::string& line,
                               const std::optional<tessavin::CollectionDay>& day, bool ownWords) const;
    /// The cards `card` makes for indices below `count`, built only as they come near the scroll view's
    /// sight.
    kit::View grid(Context& c, std::size_t count, std::function<kit::View(Context&, std::size_t)> card) const;
    kit::View previewSheet(Context& c, kit::View collectionView) const;
    std::function<void()> goSee(const kit::UUID& keepsake) const;
};

} // namespace velmora
