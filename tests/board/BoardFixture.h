#pragma once
// A board scene built in code, with its layout in the board text of the
// simulator (play/BoardText.h): rows from the top, R G B Y P O W pieces,
// R- R| R+ bombs, * the colour bomb, . empty, # obstacle, :n breakable tile.
// Collectibles: @ (or @0) is collected at the bottom only, @1 also by bombs,
// @2 by neither. Dump() writes the board back in the same notation.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/BoardDeadlock.h"
#include "board/BoardShuffler.h"
#include "fx/ParticleManager.h"
#include "fx/SoundManager.h"
#include "shared/GameEvents.h"
#include "game/Types.h"
#include "platform/core/Widgets.h"
#include "platform/headless/Headless.h"
#include "tests/HeadlessGame.h"
#include "tests/board/BoardProbe.h"
#include "play/BoardText.h"

namespace m3::test {

// The colours the fixture makes templates for.
inline const std::vector<MatchValue>& FixtureColours() {
  static const std::vector<MatchValue> colours = {MatchValue::Red,    MatchValue::Green,  MatchValue::Blue,
                                                  MatchValue::Yellow, MatchValue::Purple, MatchValue::Orange,
                                                  MatchValue::Wild};
  return colours;
}

inline play::CellText CellOf(const GamePiece* piece) {
  using K = play::CellText::Kind;
  play::CellText cell;
  if (!piece) return cell;
  if (auto* c = dynamic_cast<const Collectible*>(piece)) {
    cell.kind = K::Collectible;
    cell.collectible = c->clearedAtBottom ? (c->clearedByBomb ? 1 : -1) : 2;
    return cell;
  }
  cell.kind = K::Piece;
  cell.color = piece->matchValue;
  if (auto* b = dynamic_cast<const Bomb*>(piece); b && b->bombType != BombType::None) {
    cell.kind = K::Bomb;
    cell.bomb = b->bombType;
  }
  return cell;
}

// The piece in board text: "R", "G|", "*", "@1", "." for none.
inline std::string KeyOf(const GamePiece* piece) { return play::FormatCell(CellOf(piece)); }

// Hears what the engine's game reports while it lives.
struct EventLog {
  // What the board reports of each cleared piece; the points are the game's.
  struct Cleared {
    int multiplier, bonus;
    friend bool operator==(const Cleared&, const Cleared&) = default;
  };
  std::vector<Cleared> cleared;
  std::vector<std::string> effects;  // "clear 1,0", "bomb 2,2", "doubleBreak 0,0"
  std::vector<int> moves;
  explicit EventLog(Engine& engine) {
    EventChannel& events = engine.events();
    subscriptions.push_back(events.Subscribe<PieceCleared>(
        [this](const PieceCleared& e) { cleared.push_back({e.multiplier, e.bonus}); }));
    subscriptions.push_back(events.Subscribe<EffectPlayed>([this](const EffectPlayed& e) {
      effects.push_back(std::string(e.kind) + " " + std::to_string(e.x) + "," + std::to_string(e.y));
    }));
    subscriptions.push_back(
        events.Subscribe<MovesChanged>([this](const MovesChanged& e) { moves.push_back(e.movesLeft); }));
  }
  std::vector<Subscription> subscriptions;
};

// What must hold whenever the board is at rest: each piece in exactly one
// cell, with its cell's numbers and at its centre; no piece on an obstacle;
// no piece object outside the grid; the collectible count right.
inline ::testing::AssertionResult BoardIsWhole(const Board& board) {
  std::map<const GamePiece*, int> cellsOf;
  for (int x = 0; x < board.width; ++x)
    for (int y = 0; y < board.height; ++y) {
      GamePiece* p = board.allGamePieces.at(x, y).get();
      if (!p) continue;
      ++cellsOf[p];
      const std::string where = " at " + std::to_string(x) + "," + std::to_string(y);
      if (p->xIndex != x || p->yIndex != y)
        return ::testing::AssertionFailure() << "piece" << where << " records " << p->xIndex << "," << p->yIndex;
      const Vec3 pos = p->gameObject().position();
      if (!(pos == Vec3{static_cast<float>(x), static_cast<float>(y), 0}))
        return ::testing::AssertionFailure() << "piece" << where << " stands at " << pos.x << "," << pos.y;
      if (p->isMoving()) return ::testing::AssertionFailure() << "piece" << where << " still moving";
      if (const Tile* t = board.allTiles.at(x, y).get(); t && t->tileType == TileType::Obstacle)
        return ::testing::AssertionFailure() << "piece on the obstacle" << where;
    }
  for (auto& [piece, count] : cellsOf)
    if (count != 1) return ::testing::AssertionFailure() << "a piece is in " << count << " cells";
  size_t scenePieces = 0;
  board.engine().world().VisitScene([&](GameObject& o) {
    scenePieces += o.GetComponent<GamePiece>() != nullptr;
    return true;
  });
  if (scenePieces != cellsOf.size())
    return ::testing::AssertionFailure() << scenePieces << " piece objects, " << cellsOf.size() << " in the grid";
  if (board.collectibleCount != static_cast<int>(board.FindAllCollectibles().size()))
    return ::testing::AssertionFailure() << "collectibleCount " << board.collectibleCount << ", on the board "
                                         << board.FindAllCollectibles().size();
  return ::testing::AssertionSuccess();
}

// Runs frames until no resolution runs and no piece moves.
inline bool RunUntilSettled(const Board& board, HeadlessRunner& run, double maxSeconds = 60) {
  auto busy = [&] {
    const Board::Activity a = board.activity();
    return a.refilling || a.swapping || a.piecesMoving;
  };
  const double end = run.engine().clock().time + maxSeconds;
  while (busy()) {
    if (run.engine().clock().time > end) return false;
    run.Frame();
  }
  return true;
}

struct BoardScene : HeadlessGame {
  GameObject* boardObject = nullptr;
  Board* board = nullptr;
  Camera* camera = nullptr;
  SoundManager* sound = nullptr;
  std::map<std::string, GameObject*> templates;

  explicit BoardScene(int width, int height, const std::string& colours = "RGBYPO") {
    GameObject* cam = engine.world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->AddComponent<Camera>();
    GameObject* effects = engine.world().CreateObject("ParticleManager");
    effects->tag = "ParticleManager";
    effects->AddComponent<ParticleManager>();
    sound = engine.world().CreateObject("SoundManager")->AddComponent<SoundManager>();
    sound->bonusClips = {std::make_shared<AudioClip>(AudioClip{"bonus", "assets/sounds/bonus.wav", 0.5f})};
    MakeTemplates();
    boardObject = engine.world().CreateObject("Board");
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
      for (const BombKind& kind : kBombKinds)
        if (kind.coloured()) (board->*kind.prefabs).push_back(templates[k + kind.textMark]);
    }
    for (const BombKind& kind : kBombKinds)
      if (!kind.coloured()) board->*kind.prefab = templates[std::string(1, kind.textMark)];
    board->collectiblePrefabs = {templates["@"]};
    run.Frame();  // The board's activation step makes its grids.
  }

  // Refills never line up with what is there, and no deadlock shuffle.
  void Isolate() {
    board->gamePiecePrefabs = {templates["P"], templates["O"]};
    board->chanceForCollectible = 0;
    board->boardDeadlock = nullptr;
  }
  // A player's drag of (x0, y0) onto (x1, y1), played until the board is at
  // rest; false if it never comes to rest.
  bool SwapAndSettle(int x0, int y0, int x1, int y1) {
    board->ClickTile(TileAt(x0, y0));
    board->DragToTile(TileAt(x1, y1));
    board->ReleaseTile();
    return RunUntil([&] { return board->activity().AtRest(); });
  }

  GameObject* MakeTemplate(const std::string& key, const std::string& name) {
    GameObject* t = engine.world().CreateTemplate(name);
    t->AddComponent<SpriteRenderer>();
    templates[key] = t;
    return t;
  }

  void MakeTemplates() {
    for (MatchValue value : FixtureColours()) {
      const std::string k(1, play::ColorLetter(value));
      MakeTemplate(k, "Piece" + k)->AddComponent<GamePiece>()->matchValue = value;
      for (const BombKind& kind : kBombKinds) {
        if (!kind.coloured()) continue;
        auto* bomb = MakeTemplate(k + kind.textMark, "Bomb" + k + kind.textMark)->AddComponent<Bomb>();
        bomb->matchValue = value;
        bomb->bombType = kind.type;
      }
      // Each colour's sprite colour differs, so ChangeColor shows.
      templates[k]->GetComponent<SpriteRenderer>()->color = {static_cast<float>(value) / 10.0f, 0, 0, 1};
    }
    for (const BombKind& kind : kBombKinds) {
      if (kind.coloured()) continue;
      auto* bomb = MakeTemplate(std::string(1, kind.textMark), kind.sceneName + std::string("Bomb"))->AddComponent<Bomb>();
      bomb->bombType = kind.type;
      bomb->matchValue = MatchValue::None;
    }
    const std::tuple<const char*, bool, bool> collectibles[] = {{"@", false, true}, {"@1", true, true}, {"@2", false, false}};
    for (auto& [key, byBomb, atBottom] : collectibles) {
      auto* c = MakeTemplate(key, std::string("Collectible") + key)->AddComponent<Collectible>();
      c->clearedByBomb = byBomb;
      c->clearedAtBottom = atBottom;
    }
    templates["@0"] = templates["@"];
    MakeTemplate("cage", "Cage")->AddComponent<Cage>();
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
    const auto parsed = play::ParseBoardText(text);
    ASSERT_TRUE(parsed) << parsed.error();
    const play::BoardText& layout = *parsed;
    ASSERT_EQ(layout.width, board->width);
    ASSERT_EQ(layout.height, board->height);
    for (int x = 0; x < layout.width; ++x)
      for (int y = 0; y < layout.height; ++y) {
        play::CellText cell = layout.at(x, y);
        if (cell.breakable >= 0) BoardProbe::MakeTile(*board, templates["b" + std::to_string(cell.breakable)], x, y);
        if (cell.kind == play::CellText::Kind::Obstacle) BoardProbe::MakeTile(*board, templates["#"], x, y);
        if (cell.kind == play::CellText::Kind::Empty || cell.kind == play::CellText::Kind::Obstacle) continue;
        cell.breakable = -1;
        cell.caged = false;
        const std::string key = play::FormatCell(cell);
        ASSERT_TRUE(templates.count(key)) << "no template for " << key;
        Put(key, x, y);
      }
    BoardProbe::SetupTiles(*board);
    board->cagePrefab = templates["cage"];
    for (int x = 0; x < layout.width; ++x)
      for (int y = 0; y < layout.height; ++y)
        if (layout.at(x, y).caged) board->MakeCage(x, y);
    board->collectibleCount = static_cast<int>(board->FindAllCollectibles().size());
    run.Frame();  // Activation steps: collectibles take the colour None.
  }

  GamePiece* Put(const std::string& key, int x, int y) {
    GameObject* clone = engine.world().Instantiate(*templates.at(key), {0, 0, 0});
    BoardProbe::MakeGamePiece(*board, clone, x, y, 0, 0);
    return clone->GetComponent<GamePiece>();
  }

  GamePiece* At(int x, int y) const { return board->allGamePieces.at(x, y).get(); }
  Tile* TileAt(int x, int y) const { return board->allTiles.at(x, y).get(); }

  // Pieces, obstacles and breakable tiles, top row first.
  std::string Dump() const {
    play::BoardText text;
    text.width = board->width;
    text.height = board->height;
    text.cells.resize(static_cast<size_t>(text.width * text.height));
    for (int x = 0; x < text.width; ++x)
      for (int y = 0; y < text.height; ++y) {
        play::CellText& cell = text.at(x, y) = CellOf(At(x, y));
        cell.caged = board->IsCagedAt(x, y);
        if (const Tile* tile = TileAt(x, y)) {
          if (tile->tileType == TileType::Obstacle && !At(x, y)) cell.kind = play::CellText::Kind::Obstacle;
          if (tile->tileType == TileType::Breakable) cell.breakable = tile->breakableValue;
        }
      }
    return play::FormatBoardText(text);
  }

  // Every live piece object of the scene.
  std::vector<GamePiece*> ScenePieces() const {
    std::vector<GamePiece*> pieces;
    engine.world().VisitScene([&](GameObject& o) {
      if (auto* p = o.GetComponent<GamePiece>()) pieces.push_back(p);
      return true;
    });
    return pieces;
  }

  bool AnyPieceMoving() const {
    for (GamePiece* p : ScenePieces())
      if (p->isMoving()) return true;
    return false;
  }

  bool Settle(double maxSeconds = 60) {
    return RunUntil([&] { return !board->activity().refilling && !AnyPieceMoving(); }, maxSeconds);
  }

  ::testing::AssertionResult Consistent() const { return BoardIsWhole(*board); }

  int BonusSounds() const {
    int n = 0;
    for (auto& p : const_cast<BoardScene*>(this)->played()) n += p.clip == "bonus";
    return n;
  }

  int Warnings(const std::string& text) { return engine.log().Count(LogLevel::Warning, text); }
};

}  // namespace m3::test
