#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Published.hpp"
#include "kit/foundation/Resources.hpp"
#include "tessavin/seawords/SeaWordContext.hpp"
#include "tessavin/seawords/SeaWordCorpus.hpp"
#include "tessavin/seawords/SeaWordSchedulerState.hpp"
#include "velmora/seawords/SeaWordsShowing.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// Owns the corpus, the scheduler's memory (kept across launches under "seaWordsSchedule") and the line on
/// screen. The sea-words layer ticks it; the card reports a line's end or its dismissal. Main thread only.
class SeaWordsStage {
  public:
    static constexpr std::string_view scheduleKey = "seaWordsSchedule";

    /// What the stage reaches outside itself; tests replace each part.
    struct Services {
        std::shared_ptr<kit::Defaults> suite;      ///< null: the schedule lives in memory for the run
        std::function<std::uint64_t()> randomSeed; ///< a fresh seed when no schedule is stored
        std::function<bool()> acceptanceActive;    ///< whether the acceptance harness runs
        std::function<std::string()> language;     ///< the resolved display language
    };

    SeaWordsStage(tessavin::SeaWordCorpus corpus, Services services);
    SeaWordsStage(const SeaWordsStage&) = delete;
    SeaWordsStage& operator=(const SeaWordsStage&) = delete;

    /// "Words/sea-words.json", else "sea-words.json" at the top; an empty corpus (and a log line saying why)
    /// when missing or undecodable.
    static tessavin::SeaWordCorpus loadCorpus(const kit::Resources& resources);
    /// Eight bytes from the kernel's random source.
    static std::uint64_t systemRandomSeed();

    const kit::Published<std::optional<SeaWordsShowing>>& showing() const { return showing_; }
    /// Called with the new value after every change of the line on screen.
    [[nodiscard]] kit::Subscription
    subscribeShowing(std::function<void(const std::optional<SeaWordsShowing>&)> handler)
    {
        return showing_.subscribe(std::move(handler));
    }
    const tessavin::SeaWordCorpus& corpus() const { return corpus_; }
    const tessavin::SeaWordSchedulerState& state() const { return state_; }

    void tick(const tessavin::SeaWordContext& context, double elapsed,
              std::optional<tessavin::SeaWordMoment> moment, kit::Date now);
    void dismiss();
    void finished(const kit::UUID& id);
    void presentForAcceptance(std::string_view id, tessavin::SeaWordMoment moment);

  private:
    static tessavin::SeaWordSchedulerState restoredState(const kit::Defaults* suite,
                                                         const std::function<std::uint64_t()>& randomSeed);
    void save() const;

    tessavin::SeaWordCorpus corpus_;
    Services services_;
    tessavin::SeaWordSchedulerState state_;
    kit::Published<std::optional<SeaWordsShowing>> showing_;
};

} // namespace velmora
