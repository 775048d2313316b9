#pragma once
#include "shared/SharedTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"
#include "pieces/PieceHost.h"

namespace m3 {

// A flag that keeps count of how many such flags are up on this thread, so
// that "is any up?" needs no search. Copies and destruction keep the count.
class CountedFlag {
 public:
  CountedFlag() = default;
  CountedFlag(const CountedFlag& other) { Set(other.up_); }
  CountedFlag& operator=(const CountedFlag& other) {
    Set(other.up_);
    return *this;
  }
  ~CountedFlag() { Set(false); }
  void Set(bool up);
  bool up() const { return up_; }
  // Nonzero while some flag is up (a flag taken down on another thread than
  // it went up on leaves the count off zero, which only costs a search).
  static long Count();

 private:
  bool up_ = false;
};

// One coloured token on the board: its cell, its colour, its worth, and its
// eased slide from one place to another.
class GamePiece : public Component {
 public:
  enum class InterpolationType { Linear = 0, EaseOut, EaseIn, SmoothStep, SmootherStep };

  int xIndex = 0;
  int yIndex = 0;
  InterpolationType interpolation = InterpolationType::SmootherStep;
  MatchValue matchValue = MatchValue::Blue;
  int scoreValue = 20;
  Ref<PieceHost> board;
  AudioClipRef clearSound;
  // Played as a fall ends (a squash on landing); none: the piece just stops.
  Ref<Tween> landing;

  void Init(PieceHost* owner);
  void SetCoordinates(int x, int y);
  // A move ordered while another runs takes over from where the piece is, so
  // the piece always ends in the cell of the last order, the one the board
  // has recorded for it.
  void Move(int destinationX, int destinationY, float timeToMove);
  void ChangeColor(GamePiece* pieceToMatch);
  bool isMoving() const { return moving_.up(); }
  // Some piece on this thread is moving, in any engine; while none is, no
  // board needs searching to know that nothing on it moves.
  static bool AnyMoving() { return CountedFlag::Count() != 0; }

  // The share of the way covered at time fraction t of a move.
  static float TravelledFraction(InterpolationType type, float t);

 private:
  Routine MoveRoutine(Vec3 destination, float timeToMove);
  RoutineHandle moveRoutine_;
  CountedFlag moving_;
};

template <>
struct EnumNames<GamePiece::InterpolationType> {
  using I = GamePiece::InterpolationType;
  static constexpr std::pair<const char*, I> values[] = {{"Linear", I::Linear},
                                                         {"EaseOut", I::EaseOut},
                                                         {"EaseIn", I::EaseIn},
                                                         {"SmoothStep", I::SmoothStep},
                                                         {"SmootherStep", I::SmootherStep}};
};

class Bomb : public GamePiece {
 public:
  BombType bombType = BombType::None;
};

class Collectible : public GamePiece {
 public:
  bool clearedByBomb = false;
  bool clearedAtBottom = true;
  void OnActivate() override { matchValue = MatchValue::None; }
};

}  // namespace m3
