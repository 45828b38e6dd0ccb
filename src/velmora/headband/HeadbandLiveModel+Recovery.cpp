/*
 * Brings the connection back after a loss. recoverConnection tears the current attempt down and
 * then either waits for another try or gives up, depending on the phase the recovery reports;
 * rediscover later starts the bridge again and sends "discover". A scan asked for by the user goes
 * through launchManualScan instead, which is called again on each tick until the old bridge is
 * released or the deadline passes.
 */
#include "velmora/headband/HeadbandLiveModel.hpp"

namespace velmora {

namespace {

using Phase = tessavin::MuseConnectionRecovery::Phase;

constexpr const char* releasingStatus = "正在释放上次连接，随后扫描…";
constexpr const char* releaseTimeoutText = "采集桥释放超时，请重新扫描";

} // namespace

void HeadbandLiveModel::recoverConnection(const std::string& code, const std::string& message, double at)
{
    // In the waiting phase the loss has already been handled, so a second report must not count as
    // another failure.
    if (intentionalDisconnect_ || !reconnectName_ || recovery_.phase() == Phase::stopped ||
        recovery_.phase() == Phase::waiting) {
        return;
    }
    stopRawRecording();
    record(code, message);
    publish(lastError_, message);
    recovery_.failed(at);
    resetData();
    transport_->shutdown();
    // Cleared so that noticeBridgeExit does not take this shutdown for a new failure.
    processWasRunning_ = false;
    publish(devices_, std::vector<tessavin::MuseDevice>{});
    // failed() above may have moved the phase to stopped, so it is read again here.
    if (recovery_.phase() != Phase::stopped) {
        setState("recovering", "连接中断，准备重新扫描头带…");
        return;
    }
    setState("disconnected", "三次恢复未成功，请重新扫描");
    publish(retryDescription_, std::string("自动重连已停止"));
    endActivity();
}

void HeadbandLiveModel::rediscover(double at)
{
    if (transport_->isReleasing()) {
        publish(status_, std::string(releasingStatus));
        publish(retryDescription_, std::string("等待采集桥退出"));
        return;
    }
    try {
        transport_->launch(helperPath_);
    } catch (const std::exception& error) {
        recoverConnection("helperLaunch", std::string("无法启动采集桥：") + error.what(), uptime());
        return;
    }
    processWasRunning_ = true;
    recovery_.discoveryStarted(at);
    setState("recovering", "正在重新扫描上次选择的头带…");
    const std::string retry = "重新扫描（" + std::to_string(recovery_.attempts()) + "/3）";
    publish(retryDescription_, retry);
    record("retry", retry);
    transport_->send("discover");
}

void HeadbandLiveModel::launchManualScan(double at)
{
    if (!manualScanDeadline_) {
        return;
    }
    // Tested before isReleasing, so a bridge that never lets go still ends the scan. Reaching the
    // deadline exactly counts as too late.
    if (at >= *manualScanDeadline_) {
        manualScanDeadline_.reset();
        setState("unavailable", releaseTimeoutText);
        publish(lastError_, std::string(releaseTimeoutText));
        record("releaseTimeout", releaseTimeoutText);
        return;
    }
    if (transport_->isReleasing()) {
        publish(status_, std::string(releasingStatus));
        return;
    }
    // Cleared before the launch: a failed launch is not repeated by the next tick, and connect
    // refuses devices as long as a deadline is set.
    manualScanDeadline_.reset();
    try {
        transport_->launch(helperPath_);
    } catch (const std::exception& error) {
        setState("unavailable", "外置采集桥不可用");
        publish(lastError_, std::string(error.what()));
        return;
    }
    processWasRunning_ = true;
    transport_->send("discover");
    setState("scanning", "正在扫描附近的 Muse…");
}

} // namespace velmora
