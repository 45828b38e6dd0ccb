/*
 * Registers the Qt widget environment with GoogleTest during static initialisation.
 */
#include "kit_desktop/QtStage.hpp"

namespace {
[[maybe_unused]] ::testing::Environment* const qtWidgets =
    ::testing::AddGlobalTestEnvironment(new kit_stage::QtWidgetEnvironment);
}
