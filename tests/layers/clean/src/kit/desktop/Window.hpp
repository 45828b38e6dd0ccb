#pragma once
#include "kit/gpu/Device.hpp"
#include "kit/ui/View.hpp"
