#pragma once
// A rules-only copy of a board at rest and of everything a swap's resolution
// touches: the pieces and tiles, the score and its stars, the collection
// goals, the moves and the clock, the collectible count and the game's random
// generator. A swap played on it clears, fires bombs, collapses, cascades,
// refills and shuffles as the engine's routines do, in the same order and
// drawing the same random numbers, without objects, routines or frames, so
// that the search bot can play thousands of games ahead for each of its moves.
//
// It follows the engine's lists step for step (an absent entry counts towards
// a clear's length as it does there) rather than a cleaner formulation of the
// rules, because agreeing with the engine on every board is its whole worth;
// tests/tools/sim/BoardModelTest.cpp checks that on thousands of boards.
//
// Time is the exception: the model adds up the waits of a resolution as
// written, not frame by frame, which is close enough for deciding whether a
// timed level's clock has run out, and no more.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/SharedTypes.h"
#include "game/Types.h"
#include "board/ColourGrid.h"
#include "pieces/CollectionGoal.h"
#include "platform/core/Assets.h"
#include "platform/core/Random.h"

namespace m3 {
class Board;
class Engine;
class GamePiece;
}  // namespace m3

namespace m3::sim {

// What the rules read of a piece, alike for every piece made from one template.
struct ModelKind {
  MatchValue colour = MatchValue::None;  // As made, before its activation step.
  int scoreValue = 0;
  bool isBomb = false;
  BombType bomb = BombType::None;
  bool collectible = false, clearedByBomb = false, clearedAtBottom = true;
  bool clearSound = false;
  bool shown = false;  // Has a sprite renderer, as a goal's count needs.
  SpriteRef sprite;
  // A time-bonus template draws its chance when a piece of it wakes.
  bool timeBonus = false;
  float chance = 0;
  int bonusValue = 0;

  bool operator==(const ModelKind& o) const;
};

// What stays the same through a game: the templates, the sounds that draw
// random pitches, how the goals recognise a piece, the limits.
struct ModelRules {
  enum class Goal { Scored, Timed, Collected };

  std::vector<ModelKind> kinds;
  std::vector<int> pieceTemplates;        // Kind of each gamePiecePrefabs entry; -1 empty.
  std::vector<int> collectibleTemplates;  // The same for collectiblePrefabs.
  // Kind of the bomb template by bomb type and colour (MatchValue, None
  // last); -1 where the level has none.
  int bombTemplates[5][12];
  float chanceForCollectible = 0;
  int maxCollectibles = 0;
  float swapTime = 0.5f;
  // The board's other waits (for the game time a resolution takes) and the
  // order of its resolution (Board::refillWithCollapse).
  float swapSettleTime = 0.5f, clearDelay = 0.25f, collapseDelay = 0.25f, landedDelay = 0.25f;
  float rowFallTime = 0.1f, refillDelay = 0.25f;
  bool refillWithCollapse = false;
  bool deadlockTest = false, shuffler = false;

  bool sound = false;  // A sound manager: every clear sound draws a pitch.
  float lowPitch = 1, highPitch = 1;
  std::vector<bool> bonusClips;  // Whether each entry holds a clip.
  bool scoreManager = false, levelGoal = false, meter = false;
  std::vector<bool> starSounds;  // Per star of the meter, whether it sounds.

  Goal goal = Goal::Scored;
  LevelCounter counter = LevelCounter::Moves;
  std::vector<int> scoreGoals;
  int maxTime = 0;
  int moveLimit = 0;  // The level's moves as it began (for the search's values).
  struct CollectionLook {
    SpriteRef sprite;
    MatchValue colour;
    bool valid;  // The goal names a template with a sprite.
    CollectKind kind = CollectKind::Pieces;
  };
  std::vector<CollectionLook> collection;

  // Reads a level whose board is set up. Kinds of pieces met later are added
  // as they are met.
  static ModelRules Read(Engine& engine, Board& board);
  int KindOf(const GamePiece& piece, bool asTemplate);
};

struct ModelPiece {
  int kind = -1;
  MatchValue colour = MatchValue::None;
  int bonus = 0;  // Seconds a timed level's clock gains when it clears.
  int x = 0, y = 0;
  bool alive = true;
  bool awake = true;  // False until the frame after it was made.
};

class BoardModel {
 public:
  // The board and game as they stand now; the board must be at rest.
  static BoardModel Read(ModelRules& rules, Engine& engine, Board& board);

  // Plays the swap of two neighbouring cells as a released drag does, with
  // its whole resolution and the move it counts. False (and nothing changed)
  // when it makes no line and sets off no colour bomb.
  bool Swap(int x1, int y1, int x2, int y2);
  // What a player does on a board dealt without a move: the shuffle control.
  void Shuffle();

  bool IsGameOver() const;
  bool IsWinner() const;

  int width() const { return width_; }
  int height() const { return height_; }
  // The piece in a cell, or null.
  const ModelPiece* At(int x, int y) const;
  const ModelKind& KindOf(const ModelPiece& p) const { return rules_->kinds[static_cast<size_t>(p.kind)]; }
  TileType TileAt(int x, int y) const { return tiles_[Cell(x, y)]; }
  int BreakableAt(int x, int y) const { return breakable_[Cell(x, y)]; }

  Random random;
  int score = 0;
  int stars = 0;
  int movesLeft = 0;
  double timeLeft = 0;  // Seconds, the fraction of the running second included.
  int collectibleCount = 0;
  bool outOfMoves = false;  // Three shuffles found no move.
  std::vector<int> toCollect;  // Per collection goal; -1 for an empty entry, never complete.
  std::vector<bool> starLit;
  double elapsed = 0;  // Game seconds the swaps and their resolutions took.

  const ModelRules& rules() const { return *rules_; }

  // --- What the greedy bot weighs, as FindSwaps does on the board -----------
  struct Choice {
    int x1, y1, x2, y2;
    int value;  // First clear's score plus what it does for the goals.
  };
  // The swaps that make a line or set off a colour bomb, in FindSwaps' order.
  std::vector<Choice> Swaps(bool weigh);

 private:
  using List = std::vector<int>;  // Piece ids; -1, or a dead piece, is absent.

  size_t Cell(int x, int y) const { return static_cast<size_t>(x * height_ + y); }
  bool Present(int id) const { return id >= 0 && pieces_[static_cast<size_t>(id)].alive; }
  int Key(int id) const { return Present(id) ? id : -1; }
  ModelPiece& P(int id) { return pieces_[static_cast<size_t>(id)]; }
  const ModelPiece& P(int id) const { return pieces_[static_cast<size_t>(id)]; }
  const ModelKind& K(int id) const { return rules_->kinds[static_cast<size_t>(P(id).kind)]; }
  int GridAt(int x, int y) const { return grid_[Cell(x, y)]; }
  // Every change of the grid goes through here, so that the flat copy of
  // its colours, which the line searches read, stays the same as the grid.
  void Put(int x, int y, int id);
  void Recolour(int id);  // After a piece in the grid changed colour.
  int Limit() const { return std::max(width_, height_) - 1; }  // The line searches' reach.
  bool Inside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }

  bool Contains(const List& l, int id) const;
  List Union(const List& a, const List& b) const;
  List Intersection(const List& a, const List& b) const;
  List Difference(const List& a, const List& b) const;
  // The entries of a (once each) that are in b, or that are not.
  List Filter(const List& a, const List& b, bool inB) const;

  int Run(int x, int y, int dx, int dy) const;
  bool HasMatchOnFill(int x, int y) const;
  List LinesAt(int x, int y) const;
  List LinesAt(const List& pieces) const;
  List AllLines() const;
  bool Deadlocked() const;

  List RowPieces(int row) const;
  List ColumnPieces(int column) const;
  List AdjacentPieces(int x, int y) const;
  List BombedPieces(const List& l) const;
  List RemoveCollectibles(const List& l) const;
  List AllCollectibles() const;
  List BottomCollectibles() const;
  int DropBomb(int x, int y, int dx, const List& matches);

  int Make(int kind, int x, int y);
  void WakeNew();
  void ScorePoints(int id, int multiplier, int bonus);
  void ClearPieces(const List& l, const List& bombed);
  std::vector<int> ClearingPass(List& l);
  List Collapse(const std::vector<int>& columns);
  void ClearAndCollapse(List l);
  void ClearAndRefill(List l, bool testsDeadlock);
  void ClearFallAndRefill(List l);
  void PlayBonusSound();
  void Fill();
  void FillFromList(const List& l);
  bool ShuffleOnce();
  void ShuffleDeadlocked();
  int FirstClearValue(int x1, int y1, int x2, int y2, const List& lines, const List& collectibles) const;

  ModelRules* rules_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<int> grid_;
  // The colours of the grid, as the board's searches copy them: the line
  // searches, the swap search and the deadlock test read this.
  ColourGrid colours_{0, 0};
  std::vector<TileType> tiles_;
  std::vector<int> breakable_;
  std::vector<ModelPiece> pieces_;
  size_t wakeFrom_ = 0;  // Pieces from here on are made but not yet awake.
  int multiplier_ = 0;
  int clickedBomb_ = -1, targetBomb_ = -1;
};

}  // namespace m3::sim
