#pragma once
#include <QWindow>

#include "../Window.hpp"
