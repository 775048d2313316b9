#pragma once
// The playing field: a grid of tiles and pieces, and every rule that acts on
// it. The class is one component; its operations are split over the board/
// files by concern (setup and fill, matching, input and swapping, clearing,
// collapse and cascade).
#include <vector>

#include "game/SharedTypes.h"
#include "pieces/GamePiece.h"
#include "pieces/Tile.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace m3 {

class BoardDeadlock;
class BoardShuffler;
class ParticleManager;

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

class Board : public Component {
 public:
  struct StartingObject {
    Prefab prefab;
    int x = 0;
    int y = 0;
    int z = 0;
    static void Describe(RecordBuilder<StartingObject>& r) {
      r.Field("prefab", &StartingObject::prefab, "Template to place.");
      r.Field("x", &StartingObject::x, "Column.");
      r.Field("y", &StartingObject::y, "Row.");
      r.Field("z", &StartingObject::z, "Depth (tiles only).");
    }
  };

  int width = 0;
  int height = 0;
  int borderSize = 0;
  Prefab tileNormalPrefab;
  Prefab tileObstaclePrefab;
  std::vector<Prefab> gamePiecePrefabs;
  std::vector<Prefab> adjacentBombPrefabs;
  std::vector<Prefab> columnBombPrefabs;
  std::vector<Prefab> rowBombPrefabs;
  Prefab colorBombPrefab;
  Ref<GameObject> clickedTileBomb;
  Ref<GameObject> targetTileBomb;
  int maxCollectibles = 3;
  int collectibleCount = 0;
  float chanceForCollectible = 0.1f;
  std::vector<Prefab> collectiblePrefabs;
  float swapTime = 0.5f;
  Grid<Ref<Tile>> allTiles;
  Grid<Ref<GamePiece>> allGamePieces;
  Ref<Tile> clickedTile;
  Ref<Tile> targetTile;
  bool playerInputEnabled = true;
  std::vector<StartingObject> startingTiles;
  std::vector<StartingObject> startingGamePieces;
  Ref<ParticleManager> particleManager;
  int fillYOffset = 10;
  float fillMoveTime = 0.5f;
  int scoreMultiplier = 0;
  bool isRefilling = false;
  Ref<BoardDeadlock> boardDeadlock;
  Ref<BoardShuffler> boardShuffler;

  void OnActivate() override;

  // Builds the level: tiles, starting pieces, camera, random fill.
  void SetupBoard();
  void PlaceGamePiece(GamePiece* gamePiece, int x, int y);

  // Pointer input, forwarded by the tiles.
  void ClickTile(Tile* tile);
  void DragToTile(Tile* tile);
  void ReleaseTile();

  // Bound to controls in scene data.
  void ShuffleBoard();
  void TestDeadlock();
};

}  // namespace m3
