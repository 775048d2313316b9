#pragma once
// One headless game of a level, as the simulator runs it: a fresh engine with
// its own seed, the level loaded from the shared library, an optional board
// layout put in place of the level's starting tiles and pieces, and the
// controls and tiles reached through the same pointer path a player uses.
//
// After every resolution, once every piece has landed, the session can check
// the board's invariants; a broken one is kept in `failure()`.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Campaign.h"
#include "shared/GameEvents.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/headless/Headless.h"
#include "play/BoardText.h"
#include "play/GameApp.h"
#include "tools/sim/LevelFiles.h"
#include "play/Script.h"

namespace m3 {
class Board;
class SaveStore;
}

namespace m3::play {
class ScriptPlayer;
class TraceWriter;
}

namespace m3::sim {

struct SessionOptions {
  uint64_t seed = 1;
  float dt = 1.0f / 60.0f;
  std::optional<play::BoardText> board;  // Replaces the level's starting layout.
  bool check = false;              // Check the invariants after each resolution.
  bool keepLog = true;
  // The engine draws as a window's would (effects make their particles): for
  // a bench that builds the frame's picture. The game plays the same.
  bool drawn = false;
  // Play the campaign from its map instead of the level (whose library then
  // reads the campaign's files), keeping progress in `save` (if any).
  std::optional<CampaignList> campaign;
  SaveStore* save = nullptr;
  // Runs once the level is loaded, before its first frame (and so before any
  // activation step): the tuner changes the level's goal here.
  std::function<void(Engine&)> beforeFirstFrame;
};

class Session {
 public:
  Session(const LevelFile& level, SessionOptions options, play::TraceWriter* trace = nullptr);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Loads the level and puts the board layout in place. One line on failure.
  m3::Result<> Start();

  Engine& engine() { return *engine_; }
  // Called after every frame the session runs (a recorder of the sound).
  void OnEachFrame(std::function<void()> call) { onFrame_ = std::move(call); }
  Campaign* campaign() const { return app_.campaign(); }
  Board* board() const;
  void Frame();
  void Frames(long n);
  // Runs frames until `seconds` of game time have passed.
  void Wait(double seconds);

  // Clicks the control bound to an action ("GameManager.BeginGame") in the
  // next frame, once the window that carries it has stopped sliding. False
  // when the level has no such control.
  bool PressControl(const std::string& action, std::string& error);
  // Plays one command of a script, with the frames it takes, through the
  // script player, as play and monkey both play them; settle, end and dump
  // are left to the caller, which reports on them in its own way. Fails
  // when a control command finds nothing to press.
  m3::Result<> Play(const play::ScriptCommand& command);
  // A whole drag from one cell to another: the script's swap, three frames.
  void DragCells(int x1, int y1, int x2, int y2);
  // Queues one pointer event on the tile of a cell, for the next frame.
  void PointerOnCell(PointerType type, int x, int y);
  void ReleasePointer();

  // No swap, resolution or piece move is under way.
  bool Settled() const;
  // The board takes a swap now: set up, input on, nothing moving, not over.
  bool AcceptsSwap() const;
  bool closingShown() const { return closing_; }
  Stage stage() const { return stage_; }

  play::BoardText CurrentBoard() const;
  const std::optional<std::string>& failure() const { return failure_; }
  // Checks now; answers the broken rule or nothing.
  std::optional<std::string> CheckInvariants() const;

  struct Result {
    bool finished = false;
    bool winner = false;
    int score = 0, stars = 0, movesLeft = 0, timeLeft = 0;
  };
  const Result& result() const { return result_; }
  long scoredPoints() const { return scoredPoints_; }

 private:
  void AfterFrame();
  // The session's own listeners, on the engine as soon as it is made.
  void Listen();

  LevelFile level_;
  SessionOptions options_;
  play::TraceWriter* trace_;
  play::GameApp app_;
  Engine* engine_ = nullptr;           // The app's.
  HeadlessRunner* runner_ = nullptr;   // The app's back end.
  std::unique_ptr<play::ScriptPlayer> player_;
  std::vector<Subscription> subscriptions_;
  Stage stage_ = Stage::Opening;
  bool closing_ = false;
  bool wasRefilling_ = false;
  bool checkPending_ = false;
  bool wasAtRest_ = false;
  long scoredPoints_ = 0;
  Vec2 pointer_;
  Result result_;
  std::optional<std::string> failure_;
  std::string layoutError_;
  mutable Ref<Board> board_;
  std::function<void()> onFrame_;
};

}  // namespace m3::sim
