/*
 * Adapts the live headband model to the interface EEG mode works with, so that mode needn't depend
 * on the model's own header.
 */
#pragma once

#include "velmora/eegmode/EEGModeHeadband.hpp"

#include <memory>

namespace velmora {

// A declaration is enough for the shared pointer; only the source file needs the whole class.
class HeadbandLiveModel;

/// EEG mode's road to the program's live headband model.
class HeadbandEEGLink final : public EEGModeHeadband {
  public:
    // The model must not be null, as each method calls through it.
    explicit HeadbandEEGLink(std::shared_ptr<HeadbandLiveModel> model) : model_(std::move(model)) {}

    std::string state() const override;
    bool hasHelper() const override;
    bool recoveryExhausted() const override;
    std::vector<tessavin::MuseDevice> devices() const override;
    std::optional<double> battery() const override;
    void scan() override;
    void stopScan() override;
    void connect(const tessavin::MuseDevice& device) override;
    void disconnect() override;
    void chooseHelper() override;
    void calibrate() override;

  private:
    std::shared_ptr<HeadbandLiveModel> model_;
};

} // namespace velmora
