#pragma once
#include "VelmoraInstance.hpp"
