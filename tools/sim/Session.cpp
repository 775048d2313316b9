#include "tools/sim/Session.h"

#include <cmath>
#include <set>
#include <sstream>

#include "board/Board.h"
#include "game/GameManager.h"
#include "game/Types.h"
#include "hud/ScoreManager.h"
#include "pieces/GamePiece.h"
#include "pieces/Tile.h"
#include "platform/core/Widgets.h"
#include "app/script/ScriptPlayer.h"
#include "tools/sim/Trace.h"

namespace m3::sim {

using namespace m3::script;

namespace {

Prefab FindByColor(const std::vector<Prefab>& prefabs, MatchValue color) {
  for (const Prefab& p : prefabs)
    if (p)
      if (auto* piece = p->GetComponent<GamePiece>(); piece && piece->matchValue == color) return p;
  return Prefab();
}

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }


}  // namespace

Session::Session(const LevelFile& level, SessionOptions options, TraceWriter* trace)
    : level_(level), options_(std::move(options)), trace_(trace) {}

Session::~Session() {
  subscriptions_.clear();
  if (trace_) trace_->Detach();
  campaign_.reset();
  runner_.reset();
  engine_.reset();
}

m3::Result<> Session::Start() {
  EngineConfig config;
  config.seed = options_.seed;
  engine_ = std::make_unique<Engine>(config);
  engine_->SetHeadless(true);
  engine_->SetTypes(&GameTypes());
  engine_->log().SetKeepLines(options_.keepLog);
  runner_ = std::make_unique<HeadlessRunner>(*engine_, options_.dt);
  runner_->audio().keep = false;
  if (trace_) trace_->Attach(*engine_);
  EventChannel& events = engine_->events();
  subscriptions_.push_back(events.Subscribe<StageChanged>([this](const StageChanged& e) {
    stage_ = e.stage;
    if (stage_ == Stage::Closing) closing_ = true;
  }));
  // The invariant check adds up the points it hears about.
  subscriptions_.push_back(events.Subscribe<PieceScored>([this](const PieceScored& e) { scoredPoints_ += e.points; }));
  subscriptions_.push_back(events.Subscribe<LevelResult>([this](const LevelResult& e) {
    result_ = {true, e.winner, e.score, e.stars, e.movesLeft, e.timeLeft};
  }));
  // A reload builds the level anew; the layout goes back in place each time.
  subscriptions_.push_back(events.Subscribe<SceneLoaded>([this](const SceneLoaded&) {
    // The checks start afresh with each scene: the new one scores from 0.
    scoredPoints_ = 0;
    wasRefilling_ = false;
    checkPending_ = false;
    wasAtRest_ = false;
    if (options_.board) ApplyBoard(*options_.board, layoutError_);
    // A campaign moves from level to level, and "end" waits for the closing
    // of the one being played. (A level played alone keeps its first
    // closing across reloads, as scripts have always had it.)
    if (options_.campaign) closing_ = false;
  }));
  if (options_.campaign) {
    campaign_ = std::make_unique<Campaign>(*engine_, *options_.campaign, options_.seed);
    if (auto registered = campaign_->Register(*level_.library); !registered) return registered;
    campaign_->UseStore(options_.save);
    campaign_->KeepSettings();
    if (auto loaded = engine_->LoadSceneNow(campaign_->mapScene()); !loaded) return loaded;
  } else if (auto loaded = level_.library->Load(*engine_, level_.relative, level_.relative); !loaded) {
    return loaded;
  }
  if (!layoutError_.empty()) return Error{layoutError_};
  // The run begins with the level's first frame: its activation steps have
  // run, and the opening message is on its way in.
  Frame();
  return {};
}

Board* Session::board() const {
  // Found again after a reload, when the old board is gone.
  if (!board_ && engine_) board_ = engine_->FindObjectOfType<Board>();
  return board_.get();
}

bool Session::ApplyBoard(const BoardText& text, std::string& error) {
  Board* b = board();
  if (!b) {
    error = "--board: the level has no board";
    return false;
  }
  if (text.width != b->width || text.height != b->height) {
    error = "--board: the layout is " + std::to_string(text.width) + " x " + std::to_string(text.height) +
            ", the level's board " + std::to_string(b->width) + " x " + std::to_string(b->height);
    return false;
  }
  Prefab breakable;
  for (const auto& s : b->startingTiles)
    if (s.prefab)
      if (auto* t = s.prefab->GetComponent<Tile>(); t && t->tileType == TileType::Breakable) breakable = s.prefab;
  std::vector<Board::StartingObject> tiles, pieces;
  std::vector<std::pair<int, Prefab>> breakables;  // Hits -> template with that many.
  for (int y = text.height - 1; y >= 0; --y) {
    for (int x = 0; x < text.width; ++x) {
      const CellText& c = text.at(x, y);
      const std::string where = "--board: cell " + Cell(x, y) + " \"" + FormatCell(c) + "\": ";
      if (c.kind == CellText::Kind::Obstacle) {
        if (!b->tileObstaclePrefab) {
          error = where + "the level has no obstacle tile template";
          return false;
        }
        tiles.push_back({b->tileObstaclePrefab, x, y, 0});
      }
      if (c.breakable >= 0) {
        if (!breakable) {
          error = where + "the level has no breakable tile template";
          return false;
        }
        Prefab withHits;
        for (auto& [hits, p] : breakables)
          if (hits == c.breakable) withHits = p;
        if (!withHits) {
          GameObject* copy = engine_->CopyTemplate(*breakable);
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
        case CellText::Kind::Obstacle: continue;
        case CellText::Kind::Piece: piece = FindByColor(b->gamePiecePrefabs, c.color), kind = "piece"; break;
        case CellText::Kind::Bomb:
          if (const BombKind* bomb = FindBombKind(c.bomb)) {
            piece = bomb->coloured() ? FindByColor(b->*bomb->prefabs, c.color) : b->*bomb->prefab;
            kind = bomb->what;
          }
          break;
        case CellText::Kind::Collectible: {
          const int index = c.collectible < 0 ? 0 : c.collectible;
          if (index < static_cast<int>(b->collectiblePrefabs.size()))
            piece = b->collectiblePrefabs[static_cast<size_t>(index)];
          kind = "collectible";
          break;
        }
      }
      if (!piece) {
        error = where + "the level has no " + kind + " template of that kind";
        return false;
      }
      pieces.push_back({piece, x, y, 0});
    }
  }
  b->startingTiles = std::move(tiles);
  b->startingGamePieces = std::move(pieces);
  return true;
}

void Session::Frame() {
  runner_->Frame();
  AfterFrame();
}

void Session::Frames(long n) {
  for (long i = 0; i < n; ++i) Frame();
}

void Session::Wait(double seconds) {
  // A paused game's clock stands still; the wait then counts real time.
  const bool real = engine_->paused();
  auto now = [&] { return real ? engine_->clock().realTime : engine_->clock().time; };
  const double end = now() + seconds - 1e-6;
  while (now() < end) Frame();
}

void Session::AfterFrame() {
  if (!options_.check || failure_) return;
  Board* b = board();
  if (!b) return;
  const Board::Activity activity = b->activity();
  if (wasRefilling_ && !activity.refilling) checkPending_ = true;
  wasRefilling_ = activity.refilling;
  if (checkPending_ && !activity.refilling && !activity.piecesMoving) {
    checkPending_ = false;
    failure_ = CheckInvariants();
  }
  // And whenever the board comes to rest: a board that breaks a rule before
  // any resolution (as dealt, say) is caught too.
  const bool atRest = !b->allTiles.empty() && Settled();
  if (atRest && !wasAtRest_ && !failure_) failure_ = CheckInvariants();
  wasAtRest_ = atRest;
}

bool Session::PressControl(const std::string& action, std::string& error) {
  // A player presses a control once it has come to rest: wait while the
  // window that carries it slides (a few seconds at most).
  // Real time: a window does not slide while the game is paused.
  const double limit = engine_->clock().realTime + 10;
  Button* found = FindControl(*engine_, action);
  while (found && IsSliding(*found) && engine_->clock().realTime < limit) {
    Frame();
    found = FindControl(*engine_, action);
  }
  const auto at = ControlPoint(*engine_, found, action);
  if (!at) {
    error = at.error();
    return false;
  }
  engine_->input().Push({PointerType::Down, at->x, at->y});
  engine_->input().Push({PointerType::Up, at->x, at->y});
  return true;
}

Result<> Session::PressControlFor(const ScriptCommand& command) {
  const double limit = engine_->clock().realTime + 10;
  while (true) {
    const auto at = WhereToPress(*engine_, command, engine_->clock().realTime >= limit);
    if (!at) return Error{at.error()};
    if (*at) {
      engine_->input().Push({PointerType::Down, (*at)->x, (*at)->y});
      engine_->input().Push({PointerType::Up, (*at)->x, (*at)->y});
      return {};
    }
    Frame();
  }
}

Result<> Session::Play(const ScriptCommand& c) {
  switch (c.kind) {
    case ScriptKind::Begin:
    case ScriptKind::Reload:
    case ScriptKind::Shuffle:
    case ScriptKind::Deadlock:
    case ScriptKind::Next:
    case ScriptKind::Retry:
    case ScriptKind::Map:
    case ScriptKind::Level:
      if (auto pressed = PressControlFor(c); !pressed) return pressed;
      Frame();
      break;
    case ScriptKind::Press:
    case ScriptKind::Enter:
      PointerOnCell(c.kind == ScriptKind::Press ? PointerType::Down : PointerType::Move, c.x1, c.y1);
      Frame();
      break;
    case ScriptKind::Release:
      ReleasePointer();
      Frame();
      break;
    case ScriptKind::Swap: DragCells(c.x1, c.y1, c.x2, c.y2); break;
    case ScriptKind::Wait: Wait(c.seconds); break;
    case ScriptKind::Frames: Frames(c.frames); break;
    case ScriptKind::Pause:
    case ScriptKind::Resume:
      engine_->SetPaused(c.kind == ScriptKind::Pause);
      Frame();
      break;
    case ScriptKind::Settle:
    case ScriptKind::End:
    case ScriptKind::Dump: break;  // The caller's: each reports its own way.
  }
  return {};
}

void Session::PointerOnCell(PointerType type, int x, int y) {
  if (Camera::Main(*engine_)) pointer_ = CellPoint(*engine_, x, y);
  engine_->input().Push({type, pointer_.x, pointer_.y});
}

void Session::ReleasePointer() { engine_->input().Push({PointerType::Up, pointer_.x, pointer_.y}); }

bool Session::Settled() const {
  Board* b = board();
  if (!b) return true;
  return b->activity().AtRest();
}

bool Session::AcceptsSwap() const {
  Board* b = board();
  return b && stage_ == Stage::Play && b->TakesSwap();
}

BoardText Session::CurrentBoard() const {
  BoardText text;
  Board* b = board();
  if (!b || b->allTiles.empty()) return text;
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
      GamePiece* p = b->allGamePieces.at(x, y).get();
      if (!p) continue;
      c.color = p->matchValue;
      if (auto* bomb = ComponentCast<Bomb>(p)) {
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

std::optional<std::string> Session::CheckInvariants() const {
  Board* b = board();
  if (!b || b->allTiles.empty()) return std::nullopt;
  std::set<const GamePiece*> inGrid;
  for (int x = 0; x < b->width; ++x) {
    for (int y = 0; y < b->height; ++y) {
      const GamePiece* p = b->allGamePieces.at(x, y).get();
      if (!p) continue;
      if (!inGrid.insert(p).second) return "a piece stands in two cells, one of them " + Cell(x, y);
      if (p->xIndex != x || p->yIndex != y)
        return "the piece in cell " + Cell(x, y) + " records cell " + Cell(p->xIndex, p->yIndex);
      const Vec3 pos = p->gameObject().position();
      if (std::fabs(pos.x - static_cast<float>(x)) > 1e-3f || std::fabs(pos.y - static_cast<float>(y)) > 1e-3f) {
        std::ostringstream s;
        s << "the piece in cell " << Cell(x, y) << " stands at (" << pos.x << ", " << pos.y << ")";
        return s.str();
      }
      if (const Tile* t = b->allTiles.at(x, y).get(); t && t->tileType == TileType::Obstacle)
        return "the obstacle cell " + Cell(x, y) + " holds a piece";
    }
  }
  std::optional<std::string> stray;
  engine_->VisitScene([&](GameObject& o) {
    if (auto* p = o.GetComponent<GamePiece>(); p && !inGrid.count(p)) {
      std::ostringstream s;
      s << "a piece at (" << o.position().x << ", " << o.position().y << ") is in no cell of the grid";
      stray = s.str();
    }
    return !stray;
  });
  if (stray) return stray;
  if (ScoreManager* score = ScoreManager::Instance(*engine_); score && score->CurrentScore() != scoredPoints_)
    return "the score is " + std::to_string(score->CurrentScore()) + " but the scored points add up to " +
           std::to_string(scoredPoints_);
  return std::nullopt;
}

void Session::DragCells(int x1, int y1, int x2, int y2) {
  PointerOnCell(PointerType::Down, x1, y1);
  Frame();
  PointerOnCell(PointerType::Move, x2, y2);
  Frame();
  ReleasePointer();
  Frame();
}

}  // namespace m3::sim
