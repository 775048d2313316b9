// Setting up and filling the board.
//
// A piece is entered in its cell the moment it is made, before its fall
// begins, so the grid is complete as soon as a fill returns although the
// pieces are still on their way down. The fill avoids lines by looking only
// left and down: in fill order those are the neighbours already filled.
#include "board/Board.h"

#include <algorithm>
#include <deque>
#include <string>

#include "board/BoardDeadlock.h"
#include "board/BoardShuffler.h"
#include "board/ScreenFit.h"
#include "fx/ParticleManager.h"

namespace m3 {

namespace {
constexpr int kMaxFillReplacements = 100;
}

Board::~Board() = default;

void Board::OnActivate() {
  heard_.Add(engine().events().Subscribe<PauseChanged>([this](const PauseChanged& e) { OnPauseChanged(e.paused); }));
  allTiles = Grid<Ref<Tile>>(std::max(width, 0), std::max(height, 0));
  setUp_ = false;
  allGamePieces = Grid<Ref<GamePiece>>(std::max(width, 0), std::max(height, 0));
  allCages = Grid<Ref<Cage>>(std::max(width, 0), std::max(height, 0));
  particleManager = nullptr;
  if (GameObject* tagged = engine().world().FindWithTag("ParticleManager"))
    particleManager = tagged->GetComponent<ParticleManager>();
  boardDeadlock = GetComponent<BoardDeadlock>();
  boardShuffler = GetComponent<BoardShuffler>();
}

void Board::SetupBoard() {
  SetupTiles();
  SetupGamePieces();
  SetupCages();
  collectibleCount = static_cast<int>(FindAllCollectibles().size());
  SetupCamera();
  FillBoard(fillYOffset, fillMoveTime);
  // A board dealt (or laid out) without a move would leave the player stuck.
  if (boardDeadlock && boardDeadlock->IsDeadlocked(allGamePieces, 3)) StartRoutine(*this, DealtDeadlockRoutine());
}

bool Board::IsObstacleAt(int x, int y) const {
  const Tile* tile = allTiles.at(x, y).get();
  return tile && tile->tileType == TileType::Obstacle;
}

void Board::SetupTiles() {
  for (const StartingObject& s : startingTiles) MakeTile(s.prefab, s.x, s.y, s.z);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (!allTiles.at(x, y)) MakeTile(tileNormalPrefab, x, y, 0);
}

void Board::MakeTile(const Prefab& prefab, int x, int y, int z) {
  if (!prefab || !IsWithinBounds(x, y)) return;
  GameObject* clone = engine().world().Instantiate(*prefab, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
  clone->name = "Tile (" + std::to_string(x) + "," + std::to_string(y) + ")";
  Tile* tile = clone->GetComponent<Tile>();
  allTiles.at(x, y) = tile;
  clone->SetParent(&gameObject());
  if (tile) tile->Init(x, y, this);
}

void Board::SetupGamePieces() {
  for (const StartingObject& s : startingGamePieces) {
    if (!s.prefab) continue;
    GameObject* clone = engine().world().Instantiate(*s.prefab, {static_cast<float>(s.x), static_cast<float>(s.y), 0});
    MakeGamePiece(clone, s.x, s.y, fillYOffset, fillMoveTime);
  }
}

void Board::MakeGamePiece(GameObject* prefab, int x, int y, int falseYOffest, float moveTime) {
  if (!prefab || !IsWithinBounds(x, y)) return;
  GamePiece* piece = prefab->GetComponent<GamePiece>();
  if (piece) piece->Init(this);
  prefab->SetParent(&gameObject());
  PlaceGamePiece(piece, x, y);
  if (piece && falseYOffest != 0) {
    prefab->SetPosition({static_cast<float>(x), static_cast<float>(y + falseYOffest), 0});
    piece->Move(x, y, moveTime);
  }
}

void Board::PlaceGamePiece(GamePiece* gamePiece, int x, int y) {
  if (!gamePiece) {
    engine().log().Warning("BOARD: Invalid GamePiece!");
    return;
  }
  gamePiece->gameObject().SetPosition({static_cast<float>(x), static_cast<float>(y), 0});
  gamePiece->SetCoordinates(x, y);
  if (IsWithinBounds(x, y)) allGamePieces.at(x, y) = gamePiece;
}

void Board::SetupCamera() {
  if (auto* fit = GetComponent<ScreenFit>(); fit && fit->enabled) {
    fit->Fit();
    return;
  }
  Camera* camera = Camera::Main();
  if (!camera) return;
  camera->gameObject().SetPosition(
      {static_cast<float>(width - 1) * 0.5f, static_cast<float>(height - 1) * 0.5f, -10.0f});
  const float aspect = static_cast<float>(engine().screenWidth()) / static_cast<float>(engine().screenHeight());
  const float verticalSize = static_cast<float>(height) * 0.5f + static_cast<float>(borderSize);
  const float horizontalSize = (static_cast<float>(width) * 0.5f + static_cast<float>(borderSize)) / aspect;
  camera->orthographicSize = verticalSize > horizontalSize ? verticalSize : horizontalSize;
}

Prefab Board::GetRandomObject(const std::vector<Prefab>& objectArray) {
  const int index = engine().random().Range(0, static_cast<int>(objectArray.size()));
  // An empty array has no entry to land on; it is treated like an empty entry.
  const bool valid = index < static_cast<int>(objectArray.size()) && objectArray[static_cast<size_t>(index)];
  if (!valid) {
    engine().log().Warning("Board.GetRandomObject at index " + std::to_string(index) +
                           " does not contain a valid GameObject!");
    return index < static_cast<int>(objectArray.size()) ? objectArray[static_cast<size_t>(index)] : Prefab();
  }
  return objectArray[static_cast<size_t>(index)];
}

GamePiece* Board::FillPrefabAt(const Prefab& prefab, int x, int y, int falseYOffest, float moveTime) {
  // A missing template leaves the cell empty; the warning has been logged.
  if (!prefab) return nullptr;
  GameObject* clone = engine().world().Instantiate(*prefab, {0, 0, 0});
  MakeGamePiece(clone, x, y, falseYOffest, moveTime);
  return clone->GetComponent<GamePiece>();
}

GamePiece* Board::FillRandomGamePieceAt(int x, int y, int falseYOffest, float moveTime) {
  if (!IsWithinBounds(x, y)) return nullptr;
  return FillPrefabAt(GetRandomGamePiece(), x, y, falseYOffest, moveTime);
}

GamePiece* Board::FillRandomCollectibleAt(int x, int y, int falseYOffest, float moveTime) {
  if (!IsWithinBounds(x, y)) return nullptr;
  return FillPrefabAt(GetRandomCollectible(), x, y, falseYOffest, moveTime);
}

bool Board::CanAddCollectible() {
  // The draw is made whatever the other conditions say, so the random
  // sequence does not depend on how many collectibles are about.
  const float r = engine().random().Value();
  return r <= chanceForCollectible && !collectiblePrefabs.empty() && collectibleCount < maxCollectibles;
}

template <class Drop>
void Board::FillEmptyCells(const Drop& drop) {
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      if (allGamePieces.at(x, y) || IsObstacleAt(x, y)) continue;
      const auto [falseYOffest, moveTime] = drop(x, y);
      if (y == height - 1 && CanAddCollectible()) {
        FillRandomCollectibleAt(x, y, falseYOffest, moveTime);
        ++collectibleCount;
        continue;
      }
      FillRandomGamePieceAt(x, y, falseYOffest, moveTime);
      for (int replaced = 0; replaced < kMaxFillReplacements && HasMatchOnFill(x, y, 3); ++replaced) {
        ClearPieceAt(x, y);
        FillRandomGamePieceAt(x, y, falseYOffest, moveTime);
      }
    }
  }
}

void Board::FillBoard(int falseYOffest, float moveTime) {
  FillEmptyCells([&](int, int) { return std::pair{falseYOffest, moveTime}; });
}

// Each column's new pieces come down as one stack from just above the board,
// the lowest first, as fast per row as a collapsing piece.
void Board::FillBoardFromAbove() {
  std::vector<int> gap(static_cast<size_t>(std::max(width, 0)), 0);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (!allGamePieces.at(x, y) && !IsObstacleAt(x, y)) {
        gap[static_cast<size_t>(x)] = height - y;
        break;
      }
  FillEmptyCells([&](int x, int) {
    const int rows = gap[static_cast<size_t>(x)];
    return std::pair{rows, rowFallTime * static_cast<float>(rows)};
  });
}

void Board::FillBoardFromList(const PieceList& gamePieces) {
  std::deque<Ref<GamePiece>> queue(gamePieces.begin(), gamePieces.end());
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      if (allGamePieces.at(x, y) || IsObstacleAt(x, y)) continue;
      // With fewer pieces than open cells the rest stay empty for the refill.
      if (queue.empty()) return;
      allGamePieces.at(x, y) = queue.front();
      queue.pop_front();
      for (int exchanged = 0; exchanged < kMaxFillReplacements && HasMatchOnFill(x, y, 3); ++exchanged) {
        queue.push_back(allGamePieces.at(x, y));
        allGamePieces.at(x, y) = queue.front();
        queue.pop_front();
      }
    }
  }
}


PieceList Board::FindMatches(int startX, int startY, Vec2 searchDirection, int minLength) const {
  if (!IsWithinBounds(startX, startY)) return {};
  const Ref<GamePiece>& start = allGamePieces.at(startX, startY);
  if (!start) return {};
  PieceList run{start};
  const int dx = static_cast<int>(std::clamp(searchDirection.x, -1.0f, 1.0f));
  const int dy = static_cast<int>(std::clamp(searchDirection.y, -1.0f, 1.0f));
  // One short of the longer side, so a run reaches at most max - 2 cells
  // beyond its start; the line searches make up for it from the middle.
  const int limit = std::max(width, height) - 1;
  for (int i = 1; i < limit; ++i) {
    const int x = startX + i * dx, y = startY + i * dy;
    if (!IsWithinBounds(x, y)) break;
    const Ref<GamePiece>& next = allGamePieces.at(x, y);
    if (!next || next->matchValue != start->matchValue || ListContains(run, next) ||
        next->matchValue == MatchValue::None)
      break;
    run.push_back(next);
  }
  if (static_cast<int>(run.size()) < minLength) return {};
  return run;
}

void Board::ClearPieceAt(int x, int y) {
  GamePiece* piece = allGamePieces.at(x, y).get();
  if (!piece) return;
  allGamePieces.at(x, y) = nullptr;
  engine().world().Destroy(&piece->gameObject());
}

PieceList Board::FindCollectiblesAt(int row, bool clearedAtBottomOnly) const {
  PieceList found;
  if (row < 0 || row >= height) return found;
  for (int x = 0; x < width; ++x) {
    auto* collectible = ComponentCast<Collectible>(allGamePieces.at(x, row).get());
    if (!collectible) continue;
    if (clearedAtBottomOnly && !collectible->clearedAtBottom) continue;
    found.emplace_back(collectible);
  }
  return found;
}

PieceList Board::FindAllCollectibles() const {
  // The union of every row's collectibles, row by row, gathered in one list.
  PieceList found;
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x)
      if (auto* collectible = ComponentCast<Collectible>(allGamePieces.at(x, row).get())) {
        const Ref<GamePiece> entry(collectible);
        if (!ListContains(found, entry)) found.push_back(entry);
      }
  return found;
}

Board::Activity Board::activity() const {
  return {isRefilling, !playerInputEnabled, isSwapping, isShuffling, runningResolutions, AnyPieceMoving()};
}

std::string Board::Activity::Describe() const {
  std::string s;
  auto add = [&](const std::string& what) { s += (s.empty() ? "" : ", ") + what; };
  if (refilling) add("refilling");
  if (inputOff) add("input off");
  if (swapping) add("swapping");
  if (shuffling) add("shuffling");
  if (resolutions) add(std::to_string(resolutions) + " resolutions running");
  if (piecesMoving) add("pieces moving");
  return s;
}

// The moving pieces are looked for last: the other answers cost nothing.
bool Board::TakesSwap() const {
  // The grids are made at activation, empty: set up means every cell has
  // its tile.
  if (!IsSetUp() || gameOver_ || !playerInputEnabled || isRefilling || isSwapping || isShuffling ||
      runningResolutions != 0)
    return false;
  return !AnyPieceMoving();
}

// The bot and the hint ask every frame, and a cell's tile is only ever
// replaced, never taken away: the cells are walked only until the first yes.
bool Board::IsSetUp() const {
  if (setUp_) return true;
  if (allTiles.empty()) return false;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (!allTiles.at(x, y)) return false;
  return setUp_ = true;
}

bool Board::AnyMoving(const PieceList& gamePieces) const {
  for (const auto& piece : gamePieces)
    if (piece && piece->isMoving()) return true;
  return false;
}

bool Board::AnyPieceMoving() const {
  // Asked every frame by the hint and the simulator; at rest nothing at all moves.
  if (!GamePiece::AnyMoving()) return false;
  for (int x = 0; x < allGamePieces.width(); ++x)
    for (int y = 0; y < allGamePieces.height(); ++y)
      if (const GamePiece* p = allGamePieces.at(x, y).get(); p && p->isMoving()) return true;
  return false;
}

}  // namespace m3
