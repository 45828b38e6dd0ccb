#include "velmora/tools/AuroraTuningControls.hpp"

#include "kit/ui/Stack.hpp"

namespace velmora {

kit::View AuroraTuningControls::body()
{
    return kit::EmptyView();
}

} // namespace velmora
