#pragma once
#include "kit/foundation/Log.hpp"
#include "tessavin/store/SessionStore.hpp"
