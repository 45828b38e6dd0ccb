/*
 * Forwards each EEGModeHeadband call to the shared HeadbandLiveModel and returns its answer
 * unchanged. Nothing is cached, so a reader gets the model's value at the moment of the call, and
 * a command acts on the same headband that the model's other users see.
 */
#include "velmora/eegmode/HeadbandEEGLink.hpp"

#include "velmora/headband/HeadbandLiveModel.hpp"

namespace velmora {

std::string HeadbandEEGLink::state() const
{
    return model_->state();
}

bool HeadbandEEGLink::hasHelper() const
{
    return model_->hasHelper();
}

bool HeadbandEEGLink::recoveryExhausted() const
{
    return model_->recoveryExhausted();
}

std::vector<tessavin::MuseDevice> HeadbandEEGLink::devices() const
{
    return model_->devices();
}

std::optional<double> HeadbandEEGLink::battery() const
{
    return model_->battery();
}

void HeadbandEEGLink::scan()
{
    model_->scan();
}

void HeadbandEEGLink::stopScan()
{
    model_->stopScan();
}

void HeadbandEEGLink::connect(const tessavin::MuseDevice& device)
{
    model_->connect(device);
}

void HeadbandEEGLink::disconnect()
{
    model_->disconnect();
}

void HeadbandEEGLink::chooseHelper()
{
    model_->chooseHelper();
}

void HeadbandEEGLink::calibrate()
{
    model_->calibrate();
}

} // namespace velmora
