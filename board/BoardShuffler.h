#pragma once
#include "platform/core/Engine.h"

namespace m3 {

// The steps of a shuffle that work on the grid and on a list of pieces.
class BoardShuffler : public Component {};

}  // namespace m3
