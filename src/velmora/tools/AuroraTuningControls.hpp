#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

/// The aurora tuner's page content. The tuner is not built yet: this default draws nothing, and the program
/// hands the tools panel the real controls once they exist.
class AuroraTuningControls {
  public:
    virtual ~AuroraTuningControls() = default;
    virtual kit::View body();
};

} // namespace velmora
