#pragma once

#include <memory>

namespace kit {
class Defaults;
}

namespace velmora {

/// Whether the life page has shown its growth note: "worldLifeGrowthNoteShown" in the running instance's
/// preferences suite. Without that suite the flag is kept in memory for this run only (and that is logged
/// once): it is never written into some other instance's suite.
class LifeNoteFlag {
  public:
    static constexpr const char* key = "worldLifeGrowthNoteShown";

    explicit LifeNoteFlag(std::shared_ptr<kit::Defaults> suite);

    bool shown() const;
    void markShown();

  private:
    std::shared_ptr<kit::Defaults> suite_;
    bool shownInMemory_ = false;
    bool loggedMemoryOnly_ = false;
};

} // namespace velmora
