#pragma once
#include "platform/core/Engine.h"

namespace m3 {

// Answers whether any single swap on the board can still complete a line.
class BoardDeadlock : public Component {};

}  // namespace m3
