/*
 * Turns a parsed board text into a level's starting layout, and a board in play back into text.
 * LayOutBoard walks the text's cells, picks one of the level's own templates for each thing named
 * there, and gathers tiles, pieces and cages in local lists that replace the board's lists after
 * the last cell has passed. ReadBoard goes the other way, from the live grids of tiles and pieces
 * to one CellText per position. Both use the text's coordinates, with y counted from the bottom
 * row.
 */
#include "play/BoardLayout.h"

#include <string>
#include <utility>
#include <vector>

#include "pieces/GamePiece.h"
#include "pieces/Tile.h"

namespace m3::play {

namespace {

// The first match in list order wins, and empty entries are passed over. An empty Prefab means no
// piece of that colour, which LayOutBoard turns into its "no ... template" error.
Prefab FindByColor(const std::vector<Prefab>& prefabs, MatchValue color) {
  for (const Prefab& p : prefabs)
    if (p)
      if (auto* piece = p->GetComponent<GamePiece>(); piece && piece->matchValue == color) return p;
  return Prefab();
}

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

Result<> LayOutBoard(Engine& engine, Board& board, const BoardText& text) {
  Board* b = &board;
  if (text.width != b->width || text.height != b->height) {
    return Error{"the layout is " + std::to_string(text.width) + " x " + std::to_string(text.height) +
                 ", the level's board " + std::to_string(b->width) + " x " + std::to_string(b->height)};
  }
  // The template for breakable tiles comes from the starting tiles the level already has, so it
  // must be looked up before they are replaced at the end. With several breakable ones the last is
  // used.
  Prefab breakable;
  for (const auto& s : b->startingTiles)
    if (s.prefab)
      if (auto* t = s.prefab->GetComponent<Tile>(); t && t->tileType == TileType::Breakable) breakable = s.prefab;
  std::vector<Board::StartingObject> tiles, pieces;
  std::vector<Board::Cell> cages;
  std::vector<std::pair<int, Prefab>> breakables;  // Hits -> template with that many.
  // Rows are visited from the top and cells from the left, as the text is read, so the fault
  // reported is the first one a reader would meet.
  for (int y = text.height - 1; y >= 0; --y) {
    for (int x = 0; x < text.width; ++x) {
      const CellText& c = text.at(x, y);
      const std::string where = "cell " + Cell(x, y) + " \"" + FormatCell(c) + "\": ";
      if (c.caged) {
        if (!b->cagePrefab) return Error{where + "the level has no cage template"};
        cages.push_back({x, y});
      }
      if (c.kind == CellText::Kind::Obstacle) {
        if (!b->tileObstaclePrefab)
          return Error{where + "the level has no obstacle tile template"};
        tiles.push_back({b->tileObstaclePrefab, x, y, 0});
      }
      if (c.breakable >= 0) {
        if (!breakable)
          return Error{where + "the level has no breakable tile template"};
        // Cells with the same number of hits share one template: "R:2" and ".:2" both use the copy
        // made for 2. The count is set on a copy because the level's own template has a count of
        // its own.
        Prefab withHits;
        for (auto& [hits, p] : breakables)
          if (hits == c.breakable) withHits = p;
        if (!withHits) {
          GameObject* copy = engine.world().CopyTemplate(*breakable);
          copy->GetComponent<Tile>()->breakableValue = c.breakable;
          withHits = Prefab(copy);
          breakables.emplace_back(c.breakable, withHits);
        }
        tiles.push_back({withHits, x, y, 0});
      }
      Prefab piece;
      const char* kind = nullptr;
      switch (c.kind) {
        case CellText::Kind::Empty:
        // This continues the loop over x, so such a cell gets no starting piece; its obstacle or
        // breakable tile is already in the list.
        case CellText::Kind::Obstacle: continue;
        case CellText::Kind::Piece: piece = FindByColor(b->gamePiecePrefabs, c.color), kind = "piece"; break;
        case CellText::Kind::Bomb:
          if (const BombKind* bomb = FindBombKind(c.bomb)) {
            // The bomb table holds pointers to Board members: a list searched by colour for a
            // coloured bomb, a single template for the others.
            piece = bomb->coloured() ? FindByColor(b->*bomb->prefabs, c.color) : b->*bomb->prefab;
            kind = bomb->what;
          }
          break;
        case CellText::Kind::Collectible: {
          // A plain "@" (-1) takes template 0, the same as "@0"; "@1" takes the second. A number
          // past the list leaves the piece empty and ends in the error below.
          const int index = c.collectible < 0 ? 0 : c.collectible;
          if (index < static_cast<int>(b->collectiblePrefabs.size()))
            piece = b->collectiblePrefabs[static_cast<size_t>(index)];
          kind = "collectible";
          break;
        }
      }
      if (!piece)
        return Error{where + "the level has no " + kind + " template of that kind"};
      pieces.push_back({piece, x, y, 0});
    }
  }
  // Nothing on the board has changed up to here, so an error in any cell leaves its old starting
  // layout whole.
  b->startingTiles = std::move(tiles);
  b->startingGamePieces = std::move(pieces);
  b->startingCages = std::move(cages);
  return {};
}

BoardText ReadBoard(const Board& board) {
  BoardText text;
  const Board* b = &board;
  if (b->allTiles.empty()) return text;
  text.width = b->width;
  text.height = b->height;
  text.cells.assign(static_cast<size_t>(text.width * text.height), CellText{});
  for (int x = 0; x < b->width; ++x) {
    for (int y = 0; y < b->height; ++y) {
      CellText& c = text.at(x, y);
      if (Tile* t = b->allTiles.at(x, y).get()) {
        if (t->tileType == TileType::Obstacle) c.kind = CellText::Kind::Obstacle;
        if (t->tileType == TileType::Breakable) c.breakable = t->breakableValue;
      }
      c.caged = b->IsCagedAt(x, y);
      GamePiece* p = b->allGamePieces.at(x, y).get();
      // Without a piece the kind stays as the tile set it: Obstacle, or the default Empty.
      if (!p) continue;
      c.color = p->matchValue;
      if (auto* bomb = ComponentCast<Bomb>(p)) {
        // A Bomb component whose type is None reads as an ordinary piece, so it is written as its
        // colour letter alone.
        c.kind = bomb->bombType == BombType::None ? CellText::Kind::Piece : CellText::Kind::Bomb;
        c.bomb = bomb->bombType;
      } else if (ComponentCast<Collectible>(p)) {
        c.kind = CellText::Kind::Collectible;
        // Clones keep their template's name, which tells the template apart.
        for (size_t i = 0; i < b->collectiblePrefabs.size(); ++i)
          if (b->collectiblePrefabs[i] && b->collectiblePrefabs[i]->name == p->gameObject().name)
            c.collectible = static_cast<int>(i);
      } else {
        c.kind = CellText::Kind::Piece;
      }
    }
  }
  return text;
}

}  // namespace m3::play
