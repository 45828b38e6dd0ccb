#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Published.hpp"
#include "kit/foundation/Resources.hpp"
#include "tessavin/collection/CollectionKeepsake.hpp"
#include "tessavin/collection/CollectionLedgerStore.hpp"
#include "tessavin/collection/CollectionModel.hpp"
#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "velmora/collection/CollectionPreviewSource.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// Owns the sea collection on the application side: keeps the ledger in memory and on disk, watches the
/// keepsake index, rebuilds the collection when its inputs change and times the milestone toast.
/// Intervals (index checks, the quiet wait, the toast) run on the monotonic uptime, so setting the wall
/// clock back never stretches them; wall time only names days and files. Main thread only.
class CollectionController {
  public:
    static constexpr double indexCheckInterval = 4.0;
    static constexpr double announcementQuiet = 2.5;
    static constexpr double announcementShown = 11.0;

    struct Services {
        std::filesystem::path dataDirectory;
        std::shared_ptr<kit::FileSystem> fileSystem;
        kit::Resources resources;
        kit::Calendar calendar;
        std::function<std::string()> language;  ///< the resolved display language ("en" or "zh-Hans")
        std::function<bool()> acceptanceActive; ///< whether the acceptance harness runs
    };
    struct Label {
        std::string zh;
        std::string en;
        friend bool operator==(const Label&, const Label&) = default;
    };

    explicit CollectionController(Services services);
    CollectionController(const CollectionController&) = delete;
    CollectionController& operator=(const CollectionController&) = delete;

    kit::Published<bool> isOpen{false};
    kit::Published<std::optional<std::string>> scrollTarget;
    kit::Published<tessavin::CollectionModel> collection;
    kit::Published<std::vector<tessavin::JourneyMilestone>> announcement;
    kit::Published<bool> showsSample{false};
    bool opensAfterSheet = false;

    void refresh(const tessavin::SessionSnapshot& snapshot, const tessavin::WorldEcosystemState& ecosystem,
                 bool readOnly, kit::Date now, double uptime);
    void tickAnnouncements(bool eligible, bool readOnly, kit::Date now, double uptime);
    /// Only a ready keepsake has a preview: its model file (a plain name in the keepsake folder), or, in
    /// the sample only, its library model.
    std::optional<CollectionPreviewSource> previewSource(const tessavin::CollectionKeepsake& keepsake) const;
    std::optional<std::string> libraryLabel(const std::optional<std::string>& libraryID) const;
    /// Acceptance only: the fixed sample in place of the collection, for the rest of the run. Days count back
    /// from noon of `today` in `calendar` (from `now` when `today` names no day).
    void showSyntheticSample(const std::string& today, const kit::Calendar& calendar, kit::Date now);
    /// Acceptance only: the toast with these milestones for `seconds` of uptime; the ledger is not touched.
    void showSampleAnnouncement(std::vector<tessavin::JourneyMilestone> milestones, double seconds,
                                double uptime);
    static tessavin::CollectionModel sampleModel(const std::string& today, const kit::Calendar& calendar,
                                                 kit::Date now);
    /// The user opened the toast: it goes at once.
    void dismissAnnouncement();

    const std::optional<tessavin::CollectionLedger>& ledger() const { return ledger_; }
    bool isLedgerWritable() const { return ledgerWritable_; }
    bool hasUnsavedLedger() const { return unsaved_; }
    const std::vector<tessavin::CollectionKeepsake>& keepsakes() const { return keepsakes_; }

    /// A file name that stays inside its folder: not empty, not "." or "..", no "/", no "..", no NUL.
    static bool isPlainName(const std::string& name);
    /// The labels of `Keepsakes/library.json`; empty when missing or malformed.
    static std::map<std::string, Label> parseLibraryLabels(std::string_view bytes);

  private:
    void checkIndex(double uptime);
    void loadLedgerOnce(kit::Date now);
    std::size_t signatureOf(const tessavin::SessionSnapshot& snapshot,
                            const tessavin::WorldEcosystemState& ecosystem, bool readOnly) const;
    void rebuild(const tessavin::SessionSnapshot& snapshot, const tessavin::WorldEcosystemState& ecosystem,
                 bool readOnly, kit::Date now);
    void save(bool readOnly, kit::Date now);
    bool mergeWithFile(kit::Date now);
    std::string indexStampNow() const;
    std::optional<std::filesystem::path> libraryURL(const std::string& name,
                                                    std::string_view extension) const;
    const std::map<std::string, Label>& libraryLabels() const;

    Services services_;
    tessavin::CollectionLedgerStore store_;
    std::optional<tessavin::CollectionLedger> ledger_;
    bool ledgerWritable_ = true;
    bool loaded_ = false;
    bool unsaved_ = false;
    bool saveFailureLogged_ = false;
    std::optional<std::size_t> signature_;
    std::optional<double> lastIndexCheck_;
    std::string indexStamp_;
    std::vector<tessavin::CollectionKeepsake> keepsakes_;
    std::optional<double> announceEligibleSince_;
    std::optional<double> announcementEnds_;
    mutable std::optional<std::map<std::string, Label>> libraryLabels_;
};

} // namespace velmora
