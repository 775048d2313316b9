#pragma once
#include "game/SharedTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Widgets.h"

namespace m3 {

class Board;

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
  bool isMoving = false;
  Ref<Board> board;
  AudioClipRef clearSound;

  void Init(Board* owner);
  void SetCoordinates(int x, int y);
  // A move ordered while another runs takes over from where the piece is, so
  // the piece always ends in the cell of the last order, the one the board
  // has recorded for it.
  void Move(int destinationX, int destinationY, float timeToMove);
  void ChangeColor(GamePiece* pieceToMatch);

  // The share of the way covered at time fraction t of a move.
  static float TravelledFraction(InterpolationType type, float t);

 private:
  Routine MoveRoutine(Vec3 destination, float timeToMove);
  RoutineHandle moveRoutine_;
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
