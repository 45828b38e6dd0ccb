#pragma once
#include "../world/Renderer.hpp"
