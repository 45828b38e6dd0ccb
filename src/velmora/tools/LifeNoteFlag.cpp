/*
 * Remembers whether a note was shown, in the preferences suite when there is one and otherwise in
 * a member that lasts as long as this object.
 */
#include "velmora/tools/LifeNoteFlag.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Log.hpp"

namespace velmora {

namespace {

const kit::Log& log()
{
    static const kit::Log log("org.sorelle.velmora", "tools");
    return log;
}

} // namespace

LifeNoteFlag::LifeNoteFlag(std::shared_ptr<kit::Defaults> suite) : suite_(std::move(suite))
{
}

bool LifeNoteFlag::shown() const
{
    // A key not yet stored counts as not shown.
    if (suite_) {
        return suite_->boolValue(key).value_or(false);
    }
    return shownInMemory_;
}

void LifeNoteFlag::markShown()
{
    if (suite_) {
        suite_->setBool(key, true);
        return;
    }
    shownInMemory_ = true;
    // Logged once per object, however often `markShown` is called.
    if (!loggedMemoryOnly_) {
        loggedMemoryOnly_ = true;
        log().info("no preferences suite for this instance: the life page's growth note is remembered for "
                   "this run only");
    }
}

} // namespace velmora
