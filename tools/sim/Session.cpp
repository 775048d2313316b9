#include "tools/sim/Session.h"

#include <cmath>
#include <set>
#include <sstream>

#include "board/Board.h"
#include "game/GameManager.h"
#include "game/LevelGoal.h"
#include "game/Types.h"
#include "hud/ScoreManager.h"
#include "pieces/GamePiece.h"
#include "pieces/Tile.h"
#include "platform/core/Widgets.h"
#include "play/BoardLayout.h"
#include "play/GameApp.h"
#include "play/ScriptPlayer.h"
#include "play/Trace.h"

namespace m3::sim {

using namespace m3::play;

namespace {

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }


}  // namespace

Session::Session(const LevelFile& level, SessionOptions options, TraceWriter* trace)
    : level_(level), options_(std::move(options)), trace_(trace) {}

Session::~Session() {
  player_.reset();
  subscriptions_.clear();
  if (trace_) trace_->Detach();
  app_.Cleanup();
}

m3::Result<> Session::Start() {
  play::GameSetup setup;
  setup.library = level_.library;
  setup.campaign = options_.campaign;
  setup.level = setup.levelShownAs = level_.relative;
  setup.seed = options_.seed;
  setup.onTerminal = false;
  setup.headless = !options_.drawn;
  setup.keepLog = options_.keepLog;
  // The trace and the session's own listeners hear the game from the start.
  setup.onEngine = [this](Engine& engine) {
    engine_ = &engine;
    if (trace_) trace_->Attach(engine);
    Listen();
  };
  if (auto made = app_.Init(std::move(setup)); !made) return made;
  auto runner = std::make_unique<HeadlessRunner>(*engine_, options_.dt);
  runner->audio().keep = false;
  runner_ = runner.get();
  if (auto started = app_.Start(std::move(runner), options_.save); !started) return started;
  if (!layoutError_.empty()) return Error{layoutError_};
  if (options_.beforeFirstFrame) options_.beforeFirstFrame(*engine_);
  // The run begins with the level's first frame: its activation steps have
  // run, and the opening message is on its way in.
  Frame();
  return {};
}

void Session::Listen() {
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
    if (options_.board) {
      if (Board* b = board(); !b)
        layoutError_ = "--board: the level has no board";
      else if (auto laid = LayOutBoard(*engine_, *b, *options_.board); !laid)
        layoutError_ = "--board: " + laid.error();
    }
    // A campaign moves from level to level, and "end" waits for the closing
    // of the one being played. (A level played alone keeps its first
    // closing across reloads, as scripts have always had it.)
    if (options_.campaign) closing_ = false;
  }));
}

Board* Session::board() const {
  // Found again after a reload, when the old board is gone.
  if (!board_ && engine_) board_ = engine_->world().FindObjectOfType<Board>();
  return board_.get();
}


void Session::Frame() {
  runner_->Frame();
  AfterFrame();
  if (onFrame_) onFrame_();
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

Result<> Session::Play(const ScriptCommand& c) {
  if (c.kind == ScriptKind::Settle || c.kind == ScriptKind::End || c.kind == ScriptKind::Dump)
    return {};  // The caller's: each reports its own way.
  if (!player_) player_ = std::make_unique<ScriptPlayer>(*engine_, std::vector<ScriptCommand>{});
  player_->Append(c);
  while (!player_->Finished()) {
    if (auto stepped = player_->Step(); !stepped) return stepped;
    Frame();
  }
  return {};
}

void Session::DragCells(int x1, int y1, int x2, int y2) {
  ScriptCommand swap{ScriptKind::Swap};
  swap.x1 = x1, swap.y1 = y1, swap.x2 = x2, swap.y2 = y2;
  (void)Play(swap);  // A swap presses no control: it cannot fail.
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

// The manager sees a game decided at its next look, a frame after the move
// that decided it; a board whose last pieces have landed by then (the
// campaign's quick refill) must not take one more swap in between.
bool Session::AcceptsSwap() const {
  Board* b = board();
  if (!b || stage_ != Stage::Play || !b->TakesSwap()) return false;
  GameManager* manager = engine_->world().FindObjectOfType<GameManager>();
  LevelGoal* goal = manager ? manager->GetLevelGoal() : nullptr;
  return !goal || !goal->IsGameOver();
}

BoardText Session::CurrentBoard() const {
  Board* b = board();
  return b ? ReadBoard(*b) : BoardText();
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
  engine_->world().VisitScene([&](GameObject& o) {
    if (auto* p = o.GetComponent<GamePiece>(); p && !inGrid.count(p)) {
      std::ostringstream s;
      s << "a piece at (" << o.position().x << ", " << o.position().y << ") is in no cell of the grid";
      stray = s.str();
    }
    return !stray;
  });
  if (stray) return stray;
  // A cage stands on its cell, over a piece that the grid holds there.
  std::set<const Cage*> cagesInGrid;
  for (int x = 0; x < b->width; ++x)
    for (int y = 0; y < b->height; ++y) {
      const Cage* c = b->allCages.empty() ? nullptr : b->allCages.at(x, y).get();
      if (!c) continue;
      cagesInGrid.insert(c);
      if (c->xIndex != x || c->yIndex != y) return "the cage of cell " + Cell(x, y) + " records cell " + Cell(c->xIndex, c->yIndex);
      const Vec3 pos = c->gameObject().position();
      if (std::fabs(pos.x - static_cast<float>(x)) > 1e-3f || std::fabs(pos.y - static_cast<float>(y)) > 1e-3f)
        return "the cage of cell " + Cell(x, y) + " stands elsewhere";
      if (!b->allGamePieces.at(x, y)) return "the cage of cell " + Cell(x, y) + " holds no piece";
    }
  engine_->world().VisitScene([&](GameObject& o) {
    if (auto* c = o.GetComponent<Cage>(); c && !cagesInGrid.count(c) && o.parent() == &b->gameObject())
      stray = "a cage at " + Cell(static_cast<int>(o.position().x), static_cast<int>(o.position().y)) +
              " is in no cell of the grid";
    return !stray;
  });
  if (stray) return stray;
  if (ScoreManager* score = ScoreManager::Instance(*engine_); score && score->CurrentScore() != scoredPoints_)
    return "the score is " + std::to_string(score->CurrentScore()) + " but the scored points add up to " +
           std::to_string(scoredPoints_);
  return std::nullopt;
}


}  // namespace m3::sim
