#pragma once
#include "velmora/app/AppModel.hpp"
