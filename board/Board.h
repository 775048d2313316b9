#pragma once
// The playing field: a grid of tiles and pieces, and every rule that acts on
// it. The class is one component; its operations are split over the board/
// files by concern (setup and fill, matching, input and swapping, clearing,
// collapse and cascade).
#include <string>
#include <vector>

#include "board/PieceList.h"
#include "shared/SharedTypes.h"
#include "pieces/Cage.h"
#include "pieces/GamePiece.h"
#include "pieces/Tile.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace m3 {

class BoardDeadlock;
class BoardShuffler;
class ParticleManager;

// What two bombs swapped together make (with the board's bombCombos on).
enum class ComboKind { None, LineLine, LineAdjacent, AdjacentAdjacent, ColorLine, ColorAdjacent };
// "line+line", "line+adjacent", "adjacent+adjacent", "color+line", "color+adjacent": the trace's names.
const char* ComboName(ComboKind kind);

// A grid indexed [x][y]: x the column from the left, y the row from the bottom.
template <class T>
class Grid {
 public:
  Grid() = default;
  Grid(int width, int height) : width_(width), height_(height), cells_(static_cast<size_t>(width * height)) {}
  int width() const { return width_; }
  int height() const { return height_; }
  T& at(int x, int y) { return cells_[static_cast<size_t>(x * height_ + y)]; }
  const T& at(int x, int y) const { return cells_[static_cast<size_t>(x * height_ + y)]; }
  bool empty() const { return cells_.empty(); }

 private:
  int width_ = 0, height_ = 0;
  std::vector<T> cells_;
};

class Board : public PieceHost, public BombTemplates {
 public:
  // The longest side a level may give the board: plenty for a phone, and
  // small enough that no cell count or loop over the cells can overflow.
  static constexpr int kMaxSide = 64;

  struct StartingObject {
    Prefab prefab;
    int x = 0;
    int y = 0;
    int z = 0;
    static void Describe(RecordBuilder<StartingObject>& r);  // In BoardTypes.cpp.
  };
  struct Cell {
    int x = 0;
    int y = 0;
    static void Describe(RecordBuilder<Cell>& r);  // In BoardTypes.cpp.
  };

  int width = 0;
  int height = 0;
  int borderSize = 0;
  Prefab tileNormalPrefab;
  Prefab tileObstaclePrefab;
  std::vector<Prefab> gamePiecePrefabs;
  Ref<GameObject> clickedTileBomb;
  Ref<GameObject> targetTileBomb;
  int maxCollectibles = 3;
  int collectibleCount = 0;
  float chanceForCollectible = 0.1f;
  std::vector<Prefab> collectiblePrefabs;
  float swapTime = 0.5f;
  // The board's other waits. A campaign answers faster than the rules'
  // timings, which these defaults keep. Seconds:
  // after a swap has slid, before its clear begins (negative: swapTime);
  float swapSettleTime = -1;
  // before each clear, before each collapse and once the fallen pieces have
  // landed;
  float clearDelay = 0.25f;
  float collapseDelay = 0.25f;
  float landedDelay = 0.25f;
  // of a collapsing piece's fall per row, and after each refill.
  float rowFallTime = 0.1f;
  float refillDelay = 0.25f;
  // New pieces fall in as the columns collapse, stacked above the board and
  // as fast as the pieces below them, and each pass clears every line on
  // the board, instead of refilling only once the cascades are done.
  bool refillWithCollapse = false;
  // Played, at an even pitch, as a swap that makes nothing goes back, and
  // when a whole drag comes while the board is still busy and is refused.
  // None by default: silence.
  AudioClipRef swapBackSound;
  // Milliseconds of vibration for a clearing pass, and for one in which a
  // bomb went off, where the device can and the player allows; 0: none.
  int clearVibration = 0;
  int bombVibration = 0;
  // Two bombs swapped together fire as one, without a line (BoardCombos.cpp).
  bool bombCombos = false;
  // Cells whose piece starts locked in a cage, and the cage's look.
  std::vector<Cell> startingCages;
  Prefab cagePrefab;
  Grid<Ref<Cage>> allCages;
  Grid<Ref<Tile>> allTiles;
  Grid<Ref<GamePiece>> allGamePieces;
  Ref<Tile> clickedTile;
  Ref<Tile> targetTile;
  std::vector<StartingObject> startingTiles;
  std::vector<StartingObject> startingGamePieces;
  Ref<ParticleManager> particleManager;
  int fillYOffset = 10;
  float fillMoveTime = 0.5f;
  int scoreMultiplier = 0;
  Ref<BoardDeadlock> boardDeadlock;
  Ref<BoardShuffler> boardShuffler;

  ~Board() override;
  void OnActivate() override;
  // A drag cut short by a pause is dropped: the release it never got must not
  // swap later, on the player's next touch.
  void OnPauseChanged(bool paused);
  void PlaySwapBackSound();

  // Builds the level: tiles, starting pieces, camera, random fill.
  void SetupBoard();
  void PlaceGamePiece(GamePiece* gamePiece, int x, int y) override;

  // Pointer input, forwarded by the tiles.
  void ClickTile(Tile* tile) override;
  void DragToTile(Tile* tile) override;
  void ReleaseTile() override;

  // Bound to controls in scene data.
  void ShuffleBoard();
  void TestDeadlock();

  // Told by the game that runs the level: once its game is over, no swap is
  // taken (a refused one makes no sound) and no hint shows.
  void SetGameOver(bool over) { gameOver_ = over; }
  bool gameOver() const { return gameOver_; }

  // What the board is doing now: the one answer to "is it busy?".
  struct Activity {
    bool refilling = false;  // A resolution clears, collapses or refills.
    bool inputOff = false;   // Input is off while any resolution runs.
    bool swapping = false;   // A released swap whose resolution has not ended.
    bool shuffling = false;
    int resolutions = 0;     // A shuffle's resolution overlaps the one that ran it.
    bool piecesMoving = false;
    // Nothing under way and input on.
    bool AtRest() const {
      return !refilling && !inputOff && !swapping && !shuffling && resolutions == 0 && !piecesMoving;
    }
    // What keeps it from rest, for messages: "refilling, input off, ...";
    // empty at rest.
    std::string Describe() const;
  };
  Activity activity() const;
  // A player's swap would be taken now: the board is set up and at rest and
  // the game is not over.
  bool TakesSwap() const;

  // Steps and queries that code beside the board takes one at a time: the
  // shuffler, the finale, the goals and tips, the bot and the rules-only
  // model. Game code otherwise uses only the operations above.

  // --- Setup and fill (Board.cpp) -----------------------------------------
  bool IsWithinBounds(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  // Cages go on before the fill: a cage locks whatever piece its cell gets.
  void SetupCages();
  void MakeCage(int x, int y);
  // The cage over the cell's piece goes; the piece stays, free.
  void BreakCageAt(int x, int y);
  bool IsCagedAt(int x, int y) const {
    return cages_ > 0 && IsWithinBounds(x, y) && static_cast<bool>(allCages.at(x, y));
  }
  bool HasCages() const { return cages_ > 0; }
  // What the level starts with, before the board is set up: for goals that
  // ask for every breakable tile or every cage, and for their pictures.
  int StartingBreakableTiles() const;
  int StartingCages() const;
  SpriteRef BreakableTileSprite() const;
  SpriteRef CageSprite() const;
  void SetupCamera();
  void FillBoard(int falseYOffest = 0, float moveTime = 0.1f);
  // The refill of refillWithCollapse: the same pieces in the same order as
  // FillBoard, each starting as far above the board as its column's gap.
  void FillBoardFromAbove();
  void FillBoardFromList(const PieceList& gamePieces);
  bool HasMatchOnFill(int x, int y, int minLength = 3) const;
  void ClearPieceAt(int x, int y);
  PieceList FindAllCollectibles() const;

  // --- Match finding (BoardMatching.cpp) ------------------------------------
  // Horizontal line first; when not empty, led by the piece at (x, y).
  PieceList FindMatchesAt(int x, int y, int minLength = 3) const;
  PieceList FindMatchesAt(const PieceList& gamePieces, int minLength = 3) const;
  PieceList FindAllMatches() const;
  PieceList FindAllMatchValue(MatchValue matchValue) const;

  // --- Clearing, bombs and collectibles (BoardClearing.cpp) ----------------
  // The scoring clear.
  void ClearPieceAt(const PieceList& gamePieces, const PieceList& bombedPieces);
  PieceList GetBombedPieces(const PieceList& gamePieces) const;
  // The kind's template in that colour (colourless kinds have one); null when the level has none.
  Prefab BombTemplate(BombType type, MatchValue colour) const;
  PieceList RemoveCollectibles(const PieceList& bombedPieces) const;
  GameObject* DropBomb(int x, int y, Vec2 swapDirection, const PieceList& gamePieces);
  GameObject* MakeBomb(const Prefab& prefab, int x, int y);
  void ActivateBomb(GameObject* bomb);
  static bool IsColorBomb(const GamePiece* gamePiece);

  // --- Bomb combos (BoardCombos.cpp) ---------------------------------------
  // None unless bombCombos is on and both are bombs (two colour bombs keep
  // their whole-board rule).
  ComboKind ComboOf(const GamePiece* a, const GamePiece* b) const;
  // What the combo centred on (x, y) clears, before blasts of other bombs,
  // without changing the board: for a look ahead.
  PieceList ComboArea(ComboKind kind, int x, int y, const GamePiece* atTarget, const GamePiece* atClicked) const;
  // Sets up the combo centred on (x, y), the target cell: turns pieces into
  // bombs for a colour combo, marks the swapped bombs spent for the others,
  // and answers the list that the resolution starts from.
  PieceList StartCombo(ComboKind kind, int x, int y, GamePiece* atTarget, GamePiece* atClicked);

  // --- The finale (BoardFinale.cpp) ------------------------------------------
  // Turns a random ordinary piece into a line bomb of its colour (draws the
  // piece, then row or column); null when there is none or no template.
  GamePiece* FinaleTurnPiece();
  // Sets the bomb off: one clearing pass at multiplier 1, the collapse and
  // the refill.
  void FinaleFire(GamePiece* bomb);

  // --- Collapse and cascade (BoardCollapse.cpp) -----------------------------
  // Each empty open cell, bottom up, takes the nearest piece above it, which
  // falls collapseTime per row. Answers the pieces moved.
  PieceList CollapseColumn(int column, float collapseTime = 0.1f);
  PieceList CollapseColumn(const std::vector<int>& columnsToCollapse);
  // No present piece lies above or to the right of its recorded cell.
  bool IsCollapsed(const PieceList& gamePieces) const;
  // A piece of the grid is moving. Every moving piece enters the grid before
  // it moves (a fill, a collapse, a swap and a shuffle all place it first).
  bool AnyPieceMoving() const;
  // One clearing pass of a resolution: widens gamePieces by two levels of
  // blasts and the collectibles that are due, clears and scores them, hits the
  // tiles under them and puts the swap's bombs into the grid. Answers the
  // columns to collapse.
  std::vector<int> ClearingPass(PieceList& gamePieces);
  RoutineHandle ClearAndRefillBoard(PieceList gamePieces, bool testsDeadlock = true);

 private:
  // The board's own steps, which tests drive one at a time through their
  // probe (tests/board/BoardProbe.h).
  friend struct BoardProbe;

  // --- Setup and fill (Board.cpp) -----------------------------------------
  void MakeTile(const Prefab& prefab, int x, int y, int z = 0);
  // `prefab` is an already cloned piece object.
  void MakeGamePiece(GameObject* prefab, int x, int y, int falseYOffest = 0, float moveTime = 0.1f);
  void SetupTiles();
  void SetupGamePieces();
  Prefab GetRandomObject(const std::vector<Prefab>& objectArray);
  Prefab GetRandomGamePiece() { return GetRandomObject(gamePiecePrefabs); }
  Prefab GetRandomCollectible() { return GetRandomObject(collectiblePrefabs); }
  GamePiece* FillRandomGamePieceAt(int x, int y, int falseYOffest = 0, float moveTime = 0.1f);
  GamePiece* FillRandomCollectibleAt(int x, int y, int falseYOffest = 0, float moveTime = 0.1f);
  bool CanAddCollectible();
  // The run of one colour from a cell in one direction, start piece first;
  // empty where a run shorter than minLength answers none.
  PieceList FindMatches(int startX, int startY, Vec2 searchDirection, int minLength = 3) const;
  PieceList FindCollectiblesAt(int row, bool clearedAtBottomOnly) const;

  // --- Match finding (BoardMatching.cpp) ------------------------------------
  // The line searches answer an empty list where they find no line.
  PieceList FindVerticalMatches(int startX, int startY, int minLength = 3) const;
  PieceList FindHorizontalMatches(int startX, int startY, int minLength = 3) const;
  static MatchValue FindMatchValue(const PieceList& gamePieces);
  static Prefab FindGamePieceByMatchValue(const std::vector<Prefab>& gamePiecePrefabs, MatchValue matchValue);
  static bool IsCornerMatch(const PieceList& gamePieces);

  // --- Clearing, bombs and collectibles (BoardClearing.cpp) ----------------
  void BreakTileAt(int x, int y);
  void BreakTileAt(const PieceList& gamePieces);
  PieceList GetRowPieces(int row) const;
  PieceList GetColumnPieces(int column) const;
  PieceList GetAdjacentPieces(int x, int y, int offset = 1) const;
  // What one bomb clears when it goes off, before collectibles are spared.
  PieceList BombArea(const Bomb& bomb) const;

  // --- Collapse and cascade (BoardCollapse.cpp) -----------------------------
  std::vector<int> GetColumns(const PieceList& gamePieces) const;
  Routine RefillRoutine();
  Routine ClearAndCollapseRoutine(PieceList gamePieces);
  // Clears, collapses and refills at once, pass after pass (refillWithCollapse).
  Routine ClearFallAndRefillRoutine(PieceList gamePieces);
  // The resolution: clears, collapses, cascades, refills, and shuffles a
  // deadlocked board. Input is off while any resolution runs.
  // A resolution that a deadlock shuffle starts does not test for deadlock:
  // the stage that shuffled does.
  Routine ClearAndRefillBoardRoutine(PieceList gamePieces, bool testsDeadlock = true);
  // Shuffles a board just found deadlocked until it has a move; after three
  // shuffles without one it gives up, and the game is lost.
  Routine ShuffleDeadlockedBoardRoutine();
  // The same for a board dealt without a move, as a resolution of its own.
  Routine DealtDeadlockRoutine();

  // --- Shuffling (BoardShuffler.cpp) ----------------------------------------
  // `testsDeadlock` goes to the resolution that the shuffle starts.
  Routine ShuffleBoardRoutine(bool testsDeadlock = true);

  // --- Input and swapping (BoardInput.cpp) ----------------------------------
  static bool IsNextTo(const Tile* start, const Tile* end);
  void SwitchTiles(Tile* clicked, Tile* target);
  Routine SwitchTilesRoutine(Ref<Tile> clicked, Ref<Tile> target);

  // --- State ---------------------------------------------------------------
  bool gameOver_ = false;
  mutable bool setUp_ = false;  // What IsSetUp found, once it is true.
  Subscriptions heard_;
  // Cells without a tile (before setup) count as open.
  bool IsObstacleAt(int x, int y) const;
  GamePiece* FillPrefabAt(const Prefab& prefab, int x, int y, int falseYOffest, float moveTime);
  // FillBoard's walk; `drop` gives each new piece's rows to fall and seconds.
  template <class Drop>
  void FillEmptyCells(const Drop& drop);
  bool IsSetUp() const;
  bool AnyMoving(const PieceList& gamePieces) const;
  // Every ordinary piece of the colour becomes a bomb of that type.
  void ConvertColour(MatchValue colour, BombType type);
  bool IsSpentBomb(const GamePiece* piece) const;
  // In the first clearing pass after a combo: its event and effect, and its
  // area shown as blasted.
  void FireCombo(PieceList& bombedPieces);

  struct PendingCombo {
    ComboKind kind = ComboKind::None;
    int x = 0, y = 0;
    PieceList area;
  };
  PendingCombo pendingCombo_;
  // The two bombs of a line or adjacent combo: cleared, but not fired.
  PieceList spentBombs_;

  bool playerInputEnabled = true;
  bool isRefilling = false;
  int cages_ = 0;
  bool isSwapping = false;
  bool isShuffling = false;
  int runningResolutions = 0;
  RoutineHandle shuffleResolution;
};

}  // namespace m3
