/*
 * Keeps the kind of EEG mode's state beside a separate field for each payload. Readers must look
 * at the kind first, since a field that does not belong to it still holds a plausible default.
 */
#pragma once

#include "tessavin/headband/EEGSignalIssue.hpp"
#include "tessavin/headband/EEGUnavailableReason.hpp"
#include "tessavin/headband/PhysiologyTrend.hpp"

namespace tessavin {

// The one condensed state of EEG mode with its payload. Made only through the named constructors, so the
// payload fields a kind does not use keep their defaults and equality compares kind and payload.
struct EEGModeState {
    enum class Kind {
        choosingDevice,
        signal,
        calibrating,
        live,
        unavailable,
        synthetic,
        off,
        noBridge,
        ready,
        scanning,
        connecting,
        needsBaseline,
        recovering,
        disconnected,
    };

    // Must stay the first field: the named constructors write EEGModeState{kind}, which fills
    // fields by position.
    Kind kind = Kind::off;
    int count = 0;                                                    // choosingDevice
    EEGSignalIssue issue = EEGSignalIssue::waitingData;               // signal
    double seconds = 0;                                               // calibrating, 0 … 32
    PhysiologyTrend mind = PhysiologyTrend::unknown;                  // live
    PhysiologyTrend focus = PhysiologyTrend::unknown;                 // live
    EEGUnavailableReason reason = EEGUnavailableReason::bridgeFailed; // unavailable
    double trend = 0.5;                                               // synthetic, 0 … 1

    // Meant for kinds without a payload. For another kind the defaults would pass as facts:
    // plain(Kind::signal) reads as waiting for data.
    static EEGModeState plain(Kind kind) { return EEGModeState{kind}; }
    static EEGModeState choosingDevice(int count)
    {
        EEGModeState state{Kind::choosingDevice};
        state.count = count;
        return state;
    }
    static EEGModeState signal(EEGSignalIssue issue)
    {
        EEGModeState state{Kind::signal};
        state.issue = issue;
        return state;
    }
    // Stores the seconds unchecked; the caller has to clamp them to the range first, as
    // connectedState does.
    static EEGModeState calibrating(double seconds)
    {
        EEGModeState state{Kind::calibrating};
        state.seconds = seconds;
        return state;
    }
    static EEGModeState live(PhysiologyTrend mind, PhysiologyTrend focus)
    {
        EEGModeState state{Kind::live};
        state.mind = mind;
        state.focus = focus;
        return state;
    }
    static EEGModeState unavailable(EEGUnavailableReason reason)
    {
        EEGModeState state{Kind::unavailable};
        state.reason = reason;
        return state;
    }
    static EEGModeState synthetic(double trend)
    {
        EEGModeState state{Kind::synthetic};
        state.trend = trend;
        return state;
    }

    // A NaN in seconds or trend would make a state unequal to its own copy, so callers must pass
    // finite numbers.
    bool operator==(const EEGModeState&) const = default;
};

} // namespace tessavin
