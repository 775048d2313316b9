/*
 * Gives each stage of a level its word for the trace; a value outside the enum reads "play".
 */
#include "shared/GameEvents.h"

namespace m3 {

const char* StageName(Stage stage) {
  switch (stage) {
    case Stage::Opening: return "opening";
    case Stage::Play: return "play";
    case Stage::Settling: return "settling";
    case Stage::Finale: return "finale";
    case Stage::Closing: return "closing";
    case Stage::Reload: return "reload";
  }
  return "play";
}

}  // namespace m3
