#pragma once
// A board scene built in code, with a layout written as text.
//
// Layout: rows from the top down, cells separated by spaces.
//   R G B Y P O W   pieces (Red, Green, Blue, Yellow, Purple, Orange, Wild)
//   R- R| R+        row, column and adjacent bomb of that colour
//   *               colour bomb
//   c C k           collectibles: c collected at the bottom only, C also by
//                   bombs, k by neither
//   .               empty cell     #   obstacle tile (no piece)
//   suffix :n       the cell's tile is breakable with n hits left (R:2, .:1)
// Dump() writes the board back in the same notation (without tile suffixes).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/BoardDeadlock.h"
#include "board/BoardShuffler.h"
#include "game/Types.h"
#include "platform/core/Widgets.h"
#include "platform/headless/Headless.h"

namespace m3::test {

inline const std::vector<std::pair<char, MatchValue>>& ColourLetters() {
  static const std::vector<std::pair<char, MatchValue>> letters = {
      {'R', MatchValue::Red},    {'G', MatchValue::Green},  {'B', MatchValue::Blue}, {'Y', MatchValue::Yellow},
      {'P', MatchValue::Purple}, {'O', MatchValue::Orange}, {'W', MatchValue::Wild}};
  return letters;
}

inline char LetterOf(MatchValue v) {
  for (auto& [c, m] : ColourLetters())
    if (m == v) return c;
  return v == MatchValue::None ? 'n' : '?';
}

inline std::string KeyOf(const GamePiece* piece) {
  if (!piece) return ".";
  if (auto* c = dynamic_cast<const Collectible*>(piece)) return c->clearedAtBottom ? (c->clearedByBomb ? "C" : "c") : "k";
  std::string key(1, LetterOf(piece->matchValue));
  if (auto* b = dynamic_cast<const Bomb*>(piece)) {
    switch (b->bombType) {
      case BombType::Row: return key + "-";
      case BombType::Column: return key + "|";
      case BombType::Adjacent: return key + "+";
      case BombType::Color: return "*";
      case BombType::None: return key + "?";
    }
  }
  return key;
}

struct BoardScene {
  Engine engine;
  HeadlessRunner run{engine};
  GameObject* boardObject = nullptr;
  Board* board = nullptr;
  Camera* camera = nullptr;
  std::map<std::string, GameObject*> templates;

  explicit BoardScene(int width, int height, const std::string& colours = "RGBYPO") {
    engine.SetTypes(&GameTypes());
    GameObject* cam = engine.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->AddComponent<Camera>();
    MakeTemplates();
    boardObject = engine.CreateObject("Board");
    board = boardObject->AddComponent<Board>();
    boardObject->AddComponent<BoardDeadlock>();
    boardObject->AddComponent<BoardShuffler>();
    board->width = width;
    board->height = height;
    board->tileNormalPrefab = templates["tile"];
    board->tileObstaclePrefab = templates["#"];
    for (char c : colours) {
      const std::string k(1, c);
      board->gamePiecePrefabs.push_back(templates[k]);
      board->rowBombPrefabs.push_back(templates[k + "-"]);
      board->columnBombPrefabs.push_back(templates[k + "|"]);
      board->adjacentBombPrefabs.push_back(templates[k + "+"]);
    }
    board->colorBombPrefab = templates["*"];
    board->collectiblePrefabs = {templates["c"]};
    run.Frame();  // The board's activation step makes its grids.
  }

  GameObject* MakeTemplate(const std::string& key, const std::string& name) {
    GameObject* t = engine.CreateTemplate(name);
    t->AddComponent<SpriteRenderer>();
    templates[key] = t;
    return t;
  }

  void MakeTemplates() {
    for (auto& [letter, value] : ColourLetters()) {
      const std::string k(1, letter);
      MakeTemplate(k, std::string("Piece") + letter)->AddComponent<GamePiece>()->matchValue = value;
      const std::pair<const char*, BombType> kinds[] = {
          {"-", BombType::Row}, {"|", BombType::Column}, {"+", BombType::Adjacent}};
      for (auto& [suffix, type] : kinds) {
        auto* bomb = MakeTemplate(k + suffix, std::string("Bomb") + letter + suffix)->AddComponent<Bomb>();
        bomb->matchValue = value;
        bomb->bombType = type;
      }
      // Each colour's sprite colour differs, so ChangeColor shows.
      templates[k]->GetComponent<SpriteRenderer>()->color = {static_cast<float>(value) / 10.0f, 0, 0, 1};
    }
    auto* colorBomb = MakeTemplate("*", "ColorBomb")->AddComponent<Bomb>();
    colorBomb->bombType = BombType::Color;
    colorBomb->matchValue = MatchValue::None;
    const std::tuple<const char*, bool, bool> collectibles[] = {{"c", false, true}, {"C", true, true}, {"k", false, false}};
    for (auto& [key, byBomb, atBottom] : collectibles) {
      auto* c = MakeTemplate(key, std::string("Collectible_") + key)->AddComponent<Collectible>();
      c->clearedByBomb = byBomb;
      c->clearedAtBottom = atBottom;
    }
    MakeTile("tile", TileType::Normal, 0);
    MakeTile("#", TileType::Obstacle, 0);
    for (int n = 0; n <= 3; ++n) MakeTile("b" + std::to_string(n), TileType::Breakable, n);
  }

  void MakeTile(const std::string& key, TileType type, int value) {
    GameObject* t = MakeTemplate(key, "Tile_" + key);
    t->AddComponent<BoxCollider2D>();
    auto* tile = t->AddComponent<Tile>();
    tile->tileType = type;
    tile->breakableValue = value;
  }

  // Places tiles and pieces as the text says; every other cell gets a normal
  // tile. Pieces are put straight into their cells.
  void Layout(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream cells(line);
      std::vector<std::string> row;
      for (std::string cell; cells >> cell;) row.push_back(cell);
      if (!row.empty()) rows.push_back(row);
    }
    ASSERT_EQ(static_cast<int>(rows.size()), board->height) << "layout rows";
    for (int r = 0; r < board->height; ++r) {
      ASSERT_EQ(static_cast<int>(rows[static_cast<size_t>(r)].size()), board->width) << "layout row " << r;
      const int y = board->height - 1 - r;
      for (int x = 0; x < board->width; ++x) {
        std::string cell = rows[static_cast<size_t>(r)][static_cast<size_t>(x)];
        if (auto colon = cell.find(':'); colon != std::string::npos) {
          board->MakeTile(templates["b" + cell.substr(colon + 1)], x, y);
          cell = cell.substr(0, colon);
        }
        if (cell == "#") {
          board->MakeTile(templates["#"], x, y);
        } else if (cell != ".") {
          ASSERT_TRUE(templates.count(cell)) << "unknown cell " << cell;
          Put(cell, x, y);
        }
      }
    }
    board->SetupTiles();
    run.Frame();  // Activation steps: collectibles take the colour None.
  }

  GamePiece* Put(const std::string& key, int x, int y) {
    GameObject* clone = engine.Instantiate(*templates.at(key), {0, 0, 0});
    board->MakeGamePiece(clone, x, y, 0, 0);
    return clone->GetComponent<GamePiece>();
  }

  GamePiece* At(int x, int y) const { return board->allGamePieces.at(x, y).get(); }
  Tile* TileAt(int x, int y) const { return board->allTiles.at(x, y).get(); }

  std::string Dump() const {
    std::string out;
    for (int y = board->height - 1; y >= 0; --y) {
      for (int x = 0; x < board->width; ++x) {
        if (x) out += ' ';
        const Tile* tile = TileAt(x, y);
        if (!At(x, y) && tile && tile->tileType == TileType::Obstacle)
          out += '#';
        else
          out += KeyOf(At(x, y));
      }
      out += '\n';
    }
    return out;
  }

  // Every live piece object of the scene.
  std::vector<GamePiece*> ScenePieces() const {
    std::vector<GamePiece*> pieces;
    engine.VisitScene([&](GameObject& o) {
      if (auto* p = o.GetComponent<GamePiece>()) pieces.push_back(p);
      return true;
    });
    return pieces;
  }

  bool AnyPieceMoving() const {
    for (GamePiece* p : ScenePieces())
      if (p->isMoving) return true;
    return false;
  }

  // Runs frames until the condition holds; false after the time limit.
  template <class F>
  bool RunUntil(F condition, double maxSeconds = 30) {
    const double end = engine.clock().time + maxSeconds;
    while (!condition()) {
      if (engine.clock().time > end) return false;
      run.Frame();
    }
    return true;
  }

  bool Settle(double maxSeconds = 60) {
    return RunUntil([&] { return !board->isRefilling && !AnyPieceMoving(); }, maxSeconds);
  }

  int Warnings(const std::string& text) { return engine.log().Count(LogLevel::Warning, text); }
};

}  // namespace m3::test
