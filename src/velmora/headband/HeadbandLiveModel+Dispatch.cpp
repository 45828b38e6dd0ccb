/*
 * Routes each headband event to a handler by its type and turns it into published values, log
 * records and steps of the connection recovery. state_ holds the word for what is shown while
 * recovery_ keeps a phase of its own; the handlers for device lists and status check both, so that
 * a late event cannot move the model. A lost connection and certain errors go to
 * recoverConnection(), and a device list that arrives during a recovery scan can lead to a new
 * connect command.
 */
#include <cmath>

#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"

namespace velmora {

namespace {

using Phase = tessavin::MuseConnectionRecovery::Phase;

bool isOneOf(const std::string& word, std::initializer_list<std::string_view> words)
{
    for (auto candidate : words) {
        if (word == candidate) {
            return true;
        }
    }
    return false;
}

} // namespace

// A type that matches no branch is ignored without a record.
void HeadbandLiveModel::receive(const tessavin::RuriRirideEvent& event, double now)
{
    // After a wanted disconnect, a late "disconnected" would otherwise start a recovery.
    if (intentionalDisconnect_) {
        return;
    }
    const std::string& type = event.type;
    if (type == "devices") {
        receiveDevices(event, now);
    } else if (type == "status") {
        receiveStatus(event, now);
    } else if (type == "deviceInfo") {
        receiveDeviceInfo(event, now);
    } else if (type == "sample") {
        receiveSample(event, now);
    } else if (type == "quality") {
        receiveQuality(event, now);
    } else if (type == "battery") {
        receiveBattery(event);
    } else if (type == "deviceNotice") {
        record(event.code.value_or("deviceNotice"), event.message.value_or("设备状态变化"));
    } else if (type == "error") {
        receiveError(event, now);
    }
}

void HeadbandLiveModel::receiveDevices(const tessavin::RuriRirideEvent& event, double now)
{
    // A list counts only during a scan, the user's or the recovery's; at other times it would
    // replace the known devices for no reason.
    if (state_ != "scanning" && recovery_.phase() != Phase::scanning) {
        return;
    }
    publish(devices_, event.devices.value_or(std::vector<tessavin::MuseDevice>{}));
    // The name is checked here because rediscoverRemembered() dereferences it unchecked.
    if (recovery_.phase() == Phase::scanning && reconnectName_) {
        rediscoverRemembered(now);
    }
}

// Finds the remembered headband in a recovery scan's list by its exact name. Two of that name cannot be told
// apart, so the user chooses.
void HeadbandLiveModel::rediscoverRemembered(double now)
{
    std::vector<const tessavin::MuseDevice*> matches;
    for (const auto& device : devices_) {
        if (device.name == *reconnectName_) {
            matches.push_back(&device);
        }
    }
    // With no match neither branch runs, and the recovery scan goes on to its next list.
    if (matches.size() == 1) {
        const std::string id = matches.front()->id;
        lastConnectedID_ = id;
        // Recovery is told before the command goes out, because receiveStatus() drops "connecting"
        // and "connected" unless the phase is connecting or streaming.
        recovery_.connecting(now);
        setState("connecting", "已重新找到头带，正在连接…");
        publish(retryDescription_,
                L10n::substitute("恢复连接（{0}/3）", {std::to_string(recovery_.attempts())}));
        record("rediscovered", "重新扫描已找到同名头带");
        transport_->send("connect", id, std::string("auto"));
    } else if (matches.size() > 1) {
        const std::string text = "发现多个同名头带，请手动选择设备。";
        // Stopping recovery and forgetting the name keep the next list from being matched again.
        // The state "scanning" set below lets receiveDevices() go on accepting lists while the
        // user chooses.
        recovery_.stop();
        reconnectName_.reset();
        publish(retryDescription_, std::string());
        setState("scanning", text);
        endActivity();
        publish(lastError_, text);
        record("ambiguousDevice", text);
    }
}

// Filters the reported word by the recovery phase before it becomes the state. A word not named in
// the first chain, such as "needsUpdate", is held back only while recovery is waiting.
void HeadbandLiveModel::receiveStatus(const tessavin::RuriRirideEvent& event, double now)
{
    if (!event.state) {
        return;
    }
    const std::string& word = *event.state;
    if (isOneOf(word, {"ready", "scanning"})) {
        // "ready" never passes. "scanning" passes only as a repeat of a scan already shown, with
        // recovery stopped and no manual deadline set.
        const bool refreshesScan = recovery_.phase() == Phase::stopped && state_ == "scanning" &&
                                   !manualScanDeadline_ && word == "scanning";
        if (!refreshesScan) {
            return;
        }
    } else if (isOneOf(word, {"connected", "connecting", "configuring"})) {
        if (recovery_.phase() != Phase::connecting && recovery_.phase() != Phase::streaming) {
            return;
        }
    } else if (word == "disconnected") {
        // Returns before setState(), so recoverConnection() alone decides what is shown after a
        // loss.
        recoverConnection("bluetoothDisconnected", event.message.value_or("SDK 报告蓝牙连接中断"), now);
        return;
    }
    if (recovery_.phase() == Phase::waiting) {
        return;
    }
    // A repeated word is applied again but logged once.
    if (word != state_) {
        record("state-" + word, event.message.value_or(statusText(word)));
    }
    setState(word, statusText(word));
    if (word == "connected") {
        recovery_.connected(now);
        publish(retryDescription_, std::string());
        publish(lastError_, std::nullopt);
        beginActivity();
    } else if (word == "needsUpdate") {
        // Recovery is stopped and the disconnect marked as intended, so receive() drops what
        // follows and no retry replaces the update message.
        recovery_.stop();
        publish(retryDescription_, std::string());
        intentionalDisconnect_ = true;
        resetData();
        endActivity();
    }
}

void HeadbandLiveModel::receiveDeviceInfo(const tessavin::RuriRirideEvent& event, double now)
{
    pipeline_.ingest(event, now);
    publish(deviceModel_, event.model.value_or("Muse"));
    publish(firmware_, event.firmware.value_or("未知"));
    publish(sdkVersion_, event.sdkVersion.value_or("未知"));
    publish(preset_, event.preset.value_or("未知"));
    if (event.streams) {
        // streams_ is edited in place and not through publish(), so the change is announced by
        // hand before the first edit. Entries are merged by stream; those not listed here stay.
        willChange.emit();
        for (const auto& descriptor : *event.streams) {
            streams_[descriptor.stream] = descriptor;
        }
    }
}

void HeadbandLiveModel::receiveBattery(const tessavin::RuriRirideEvent& event)
{
    if (state_ != "connected") {
        return;
    }
    std::optional<double> percent = event.percent;
    // NaN fails both comparisons, hence the separate finite test. 0 and 100 are kept, while 101 or
    // NaN is published as no value, which also clears an earlier reading.
    if (percent && (!std::isfinite(*percent) || *percent < 0 || *percent > 100)) {
        percent.reset();
    }
    publish(battery_, percent);
}

void HeadbandLiveModel::receiveError(const tessavin::RuriRirideEvent& event, double now)
{
    const std::string text = event.message.value_or(event.code.value_or("采集错误"));
    publish(lastError_, text);
    record(event.code.value_or("sdkError"), text);
    // Every error is shown and logged, but only these three codes start a recovery; others leave
    // the connection alone.
    if (event.code && isOneOf(*event.code, {"deviceNotFound", "busy", "connectionTimeout"})) {
        recoverConnection(*event.code, text, now);
    }
}

} // namespace velmora
