/*
 * Turns a sample's name into a finished EEG mode status by way of made-up inputs. status() asks
 * inputs() for the entry and hands the result to the EEGModeStatus constructor, so samples go
 * through the same rules that derive a state from inputs. The entries start from withHeadband(),
 * streaming() or connection() and change only the fields that set their situation apart; "off"
 * keeps the plain defaults.
 */
#include "velmora/eegmode/EEGModeSamples.hpp"

#include <functional>
#include <utility>

namespace velmora::EEGModeSamples {
namespace {

using tessavin::EEGModeInputs;
using tessavin::PhysiologyContact;
using C = PhysiologyContact;

// Headband use on, the world following EEG, the bridge program found.
EEGModeInputs withHeadband()
{
    // Only the setup is filled in. Connection, contact and baseline keep their defaults, which the
    // helpers below build on.
    EEGModeInputs in;
    in.useMuse = true;
    in.policy = tessavin::WorldInputPolicy::eeg;
    in.hasHelper = true;
    return in;
}

// A connected headband streaming fresh EEG with the given contact.
EEGModeInputs streaming(bool eegAvailable, std::vector<PhysiologyContact> contact)
{
    EEGModeInputs in = withHeadband();
    in.connection = "connected";
    in.hasLiveEEG = true;
    // Kept apart from hasLiveEEG: data may be flowing while the EEG can't be used yet, as in
    // "poorContact" and "settling", which pass false.
    in.eegAvailable = eegAvailable;
    in.headbandOn = true;
    in.contact = std::move(contact);
    return in;
}

// For situations given by the connection word alone, with no stream. The device count tells
// "scanning" from "choosing": both use the word "scanning", but the second has found one device.
EEGModeInputs connection(const char* word, int devices = 0)
{
    EEGModeInputs in = withHeadband();
    in.connection = word;
    in.deviceCount = devices;
    return in;
}

// Looks the name up by exact comparison and gives nothing when no entry matches.
std::optional<EEGModeInputs> inputs(std::string_view name)
{
    using Make = std::function<EEGModeInputs()>;
    // The table is built once, on the first call, but holds functions, so every lookup makes fresh
    // inputs that the caller may change without touching later ones.
    static const std::pair<std::string_view, Make> samples[] = {
        {"off", [] { return EEGModeInputs(); }},
        {"ready", [] { return connection("ready"); }},
        {"scanning", [] { return connection("scanning"); }},
        {"choosing", [] { return connection("scanning", 1); }},
        {"connecting", [] { return connection("connecting"); }},
        {"poorContact",
         [] {
             EEGModeInputs in = streaming(false, {C::poor, C::good, C::fair, C::unknown});
             in.signalBlocker = tessavin::PhysiologySignalBlocker::contact;
             return in;
         }},
        {"headbandOff",
         [] {
             // streaming() has set headbandOn, so it is taken back afterwards; the EEG counts as
             // available, which leaves the missing headband as the reason.
             EEGModeInputs in = streaming(true, {C::unknown, C::poor, C::poor, C::unknown});
             in.headbandOn = false;
             return in;
         }},
        {"settling",
         [] {
             EEGModeInputs in = streaming(false, {C::fair, C::good, C::good, C::fair});
             in.signalBlocker = tessavin::PhysiologySignalBlocker::warmingUp;
             return in;
         }},
        {"unavailable", [] { return connection("unavailable"); }},
        {"calibrating",
         [] {
             // Differs from "needsBaseline" only in the running collection, here 18 seconds in.
             EEGModeInputs in = streaming(true, {C::fair, C::good, C::good, C::fair});
             in.calibrationCollecting = true;
             in.calibrationSeconds = 18;
             return in;
         }},
        {"needsBaseline",
         [] {
             return streaming(true, {C::fair, C::good, C::good, C::fair});
         }},
        {"live",
         [] {
             // A ready baseline and the router following EEG make this the full live case, with a
             // higher focus trend for the panel's chip.
             EEGModeInputs in = streaming(true, {C::good, C::good, C::good, C::fair});
             in.baselineReady = true;
             in.mind = tessavin::PhysiologyTrend::similar;
             in.focus = tessavin::PhysiologyTrend::higher;
             in.routerSource = tessavin::WorldInputSource::eegExperimental;
             return in;
         }},
        {"liveWaiting",
         [] {
             // The baseline is ready, yet the router still follows the natural source and no trend
             // is set: EEG is ready but doesn't drive the world.
             EEGModeInputs in = streaming(true, {C::fair, C::good, C::good, C::fair});
             in.baselineReady = true;
             in.routerSource = tessavin::WorldInputSource::natural;
             return in;
         }},
        {"recovering", [] { return connection("recovering"); }},
        {"disconnected",
         [] {
             EEGModeInputs in = connection("disconnected");
             // Marks that automatic recovery has been given up, in contrast to "recovering", where
             // it is still false.
             in.recoveryExhausted = true;
             return in;
         }},
        {"noBridge",
         [] {
             EEGModeInputs in = withHeadband();
             in.hasHelper = false;
             return in;
         }},
        {"synthetic",
         [] {
             EEGModeInputs in = withHeadband();
             // The headband is switched off, so the synthetic trend is the only EEG source in this
             // sample.
             in.useMuse = false;
             in.synthetic = true;
             in.syntheticTrend = 0.65;
             in.routerSource = tessavin::WorldInputSource::previewEEG;
             return in;
         }},
    };
    for (const auto& [sampleName, make] : samples) {
        if (sampleName == name) {
            return make();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<tessavin::EEGModeStatus> status(std::string_view name)
{
    if (auto made = inputs(name)) {
        return tessavin::EEGModeStatus(*made);
    }
    return std::nullopt;
}

} // namespace velmora::EEGModeSamples
