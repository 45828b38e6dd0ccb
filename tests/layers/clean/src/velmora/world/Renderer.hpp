#pragma once
#include "kit/desktop/Window.hpp"
#include "tessavin/engine/SessionEngine.hpp"
