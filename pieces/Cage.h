#pragma once
#include "platform/core/Engine.h"

namespace m3 {

// A cage over the piece of one cell: the piece cannot be swapped and does not
// fall, and a clear that would take it breaks the cage instead and leaves the
// piece. The board keeps the cages by cell (Board::allCages); the cage itself
// only knows its cell, for the checks.
class Cage : public Component {
 public:
  int xIndex = 0;
  int yIndex = 0;
};

}  // namespace m3
