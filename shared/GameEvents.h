#pragma once
// What the game reports on its engine's event channel (platform/core/Events.h):
// the simulator's trace and checks, tests and the campaign subscribe to these.
// A report costs a look at the channel when nobody listens.
#include <string>

#include "shared/SharedTypes.h"
#include "platform/core/Engine.h"

namespace m3 {

class GamePiece;
class Bomb;
class TimeBonus;

// The stages of a level, in the order a game goes through them.
enum class Stage { Opening, Play, Settling, Finale, Closing, Reload };

// "opening", "play", "settling", "finale", "closing", "reload": the trace's names.
const char* StageName(Stage stage);

struct StageChanged {
  Stage stage;
};
// One scored piece.
struct PieceScored {
  const GamePiece& piece;
  int multiplier, bonus, points, total;
};
struct MovesChanged {
  int movesLeft;
};
struct BombMade {
  const Bomb& bomb;
};
// Two bombs swapped together went off as one, centred on (x, y).
struct ComboFired {
  const char* kind;
  int x, y;
};
// The finale of a level won with moves left turned the piece at (x, y)
// into a line bomb of that kind (Row or Column).
struct FinalePiece {
  int x, y;
  BombType kind;
};
// A cage broke and left its piece at (x, y).
struct CageBroken {
  int x, y;
};
// A hit broke the breakable tile at (x, y) for good.
struct TileBroken {
  int x, y;
};
// A collection goal counted a piece.
struct PieceCollected {
  int goalIndex, numberLeft;
};
struct TimeChanged {
  int timeLeft;
};
// "clear", "bomb", "break", "doubleBreak" at a cell.
struct EffectPlayed {
  const char* kind;
  int x, y;
};
// A first-time tip came up, its hand showing the swap of (x1, y1) onto (x2, y2).
struct TipShown {
  const std::string& tip;
  int x1, y1, x2, y2;
};
// The tip went away at the player's first touch.
struct TipHidden {};
// The campaign's celebration came up: the campaign complete, or a chapter
// (from 0) finished, with the stars won in it out of the most there are.
struct CelebrationShown {
  bool campaignComplete;
  int chapter, stars, maxStars;
};
// The player asked to see the tips again.
struct TipsReset {};
// The hint shows the swap of the pieces at (x1, y1) and (x2, y2).
struct HintShown {
  int x1, y1, x2, y2;
};
// What the board did, for the game above it to act on. Each goes out at the
// moment the board acts, and is heard at once, so whatever the listeners
// report falls in the same place among the board's own reports.
// One cleared piece, in the order of clearing, before its effect plays.
struct PieceCleared {
  GamePiece& piece;
  int multiplier, bonus;
};
// A player's swap makes a line (or sets two bombs off together); it counts as
// a move once it is resolved.
struct SwapMade {};
// A player's swap has been resolved: the board is done with that move.
struct MoveFinished {};
// A board without a move stayed so after every shuffle it tried.
struct BoardGaveUp {};
// A new piece drew its time bonus; a listener may take it away (a level
// counted by moves has no clock to add to).
struct TimeBonusDealt {
  TimeBonus& bonus;
};
// The pause menu's control that goes back to the campaign's map.
struct MapAsked {};
// The map's control that opens the level editor; a program that has one
// (the browser's page) listens, and the map shows the control only then.
struct EditorAsked {};

struct LevelResult {
  bool winner;
  int score, stars, movesLeft, timeLeft;
};

}  // namespace m3
