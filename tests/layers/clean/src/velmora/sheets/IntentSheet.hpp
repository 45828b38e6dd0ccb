#pragma once
#include "velmora/settings/SettingsSheet.hpp"
