#pragma once
#include "kit/foundation/Log.hpp"
