#pragma once

#include "kit/foundation/TimeZone.hpp"
#include "kit/ui/View.hpp"

namespace kit {
class ViewContext;
}

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class HeadbandLiveModel;

/// Where the user drives the headband connection by hand and sees why it does or does not work: the live
/// status, scanning and the headbands found, the connected headband's model, battery, optical pulse and
/// blood oxygen, how long the connection has lasted and how often it dropped, automatic recovery, the last
/// error, the connection log, and the way to choose the bridge program when none is installed.
///
/// A view over the live headband model: it keeps nothing but the log's disclosure, reads the model at
/// every evaluation, and every control calls one model operation; whether it has an effect is the model's
/// decision. Texts that come from the bridge (names, status, errors, the log) are shown as plain text.
/// It rebuilds itself when the model announces a change; its host re-evaluates it when the language changes.
struct MuseConnectionCard {
    std::shared_ptr<HeadbandLiveModel> muse;
    /// The zone the log's times of day are written in.
    kit::TimeZone zone = kit::TimeZone::current();

    /// How many of the newest log entries are listed.
    static constexpr std::size_t logEntries = 8;

    /// A duration as minutes and seconds, "%02d:%02d", minutes not capped: truncated toward zero, a
    /// negative one reads 00:00, one that is not finite "--:--".
    static std::string connectionTime(double seconds);

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    void follow(kit::ViewContext& context) const;
    kit::View statusRow() const;
    kit::View connectedBlock() const;
    kit::View searchBlock() const;
    kit::View deviceRow(std::size_t index, bool busy) const;
    /// The rows after the connection block: error, duration, retry, log and the missing bridge.
    void appendFooter(std::vector<kit::View>& items, kit::View log) const;
    kit::View connectionLog(bool expanded) const;
};

} // namespace velmora
