#pragma once
// What the game reports to tools that listen (the simulator's trace). Game
// code calls these through GameEvents::Listener(), which is null unless a tool
// listens, so the reports cost one test of a pointer in play.
namespace m3 {

class GamePiece;
class Bomb;

class GameEvents {
 public:
  virtual ~GameEvents() = default;
  // "opening", "play", "settling", "closing", "reload"
  virtual void OnStage(const char* /*stage*/) {}
  virtual void OnScore(const GamePiece& /*piece*/, int /*multiplier*/, int /*bonus*/, int /*points*/, int /*total*/) {}
  virtual void OnMoves(int /*movesLeft*/) {}
  virtual void OnBombMade(const Bomb& /*bomb*/) {}
  virtual void OnCollected(int /*goalIndex*/, int /*numberLeft*/) {}
  virtual void OnTime(int /*timeLeft*/) {}
  // "clear", "bomb", "break", "doubleBreak"
  virtual void OnFx(const char* /*kind*/, int /*x*/, int /*y*/) {}
  virtual void OnResult(bool /*winner*/, int /*score*/, int /*stars*/, int /*movesLeft*/, int /*timeLeft*/) {}

  static GameEvents* Listener() { return listener_; }
  static void SetListener(GameEvents* listener) { listener_ = listener; }

 private:
  inline static GameEvents* listener_ = nullptr;
};

}  // namespace m3
