// A piece's move is one routine of passes, one per frame. Each pass first
// tests for arrival and only then advances, so a piece that reaches its
// destination in one pass is entered in the grid in the next: the board learns
// the new cell one frame after the piece has visibly got there.
#include "pieces/GamePiece.h"

#include <algorithm>
#include <cmath>


namespace m3 {

namespace {
constexpr float kArrivalDistance = 0.01f;
thread_local long t_flagsUp = 0;

float Shape(GamePiece::InterpolationType type, float t) {
  using I = GamePiece::InterpolationType;
  switch (type) {
    case I::Linear: return t;
    case I::EaseOut: return std::sin(t * kPi * 0.5f);
    case I::EaseIn: return 1.0f - std::cos(t * kPi * 0.5f);
    case I::SmoothStep: return t * t * (3.0f - 2.0f * t);
    case I::SmootherStep: return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
  }
  return t;
}
}  // namespace

void CountedFlag::Set(bool up) {
  if (up == up_) return;
  up_ = up;
  t_flagsUp += up ? 1 : -1;
}

long CountedFlag::Count() { return t_flagsUp; }

float GamePiece::TravelledFraction(InterpolationType type, float t) {
  t = Shape(type, Clamp01(t));
  // Every curve is followed by one more smoothstep, Linear included.
  return Clamp01(t * t * (3.0f - 2.0f * t));
}

void GamePiece::Init(PieceHost* owner) { board = owner; }

void GamePiece::SetCoordinates(int x, int y) {
  xIndex = x;
  yIndex = y;
}

void GamePiece::Move(int destinationX, int destinationY, float timeToMove) {
  // An ignored order would let the piece land in a cell that the board has
  // since given to another piece, and leave the one it was given empty.
  if (isMoving()) engine().StopRoutine(moveRoutine_);
  moveRoutine_ =
      StartRoutine(*this, MoveRoutine({static_cast<float>(destinationX), static_cast<float>(destinationY), 0}, timeToMove));
}

Routine GamePiece::MoveRoutine(Vec3 destination, float timeToMove) {
  const Vec3 startPosition = gameObject().position();
  float elapsedTime = 0;
  moving_.Set(true);
  for (;;) {
    if (Distance(gameObject().position(), destination) < kArrivalDistance) {
      // A piece already cleared must not enter the grid again.
      if (board && !gameObject().isDestroying())
        board->PlaceGamePiece(this, static_cast<int>(destination.x), static_cast<int>(destination.y));
      moving_.Set(false);
      // Only a fall lands; a swap or a shuffle slides into place.
      if (landing && startPosition.y - destination.y >= 0.5f) landing->Play();
      co_return;
    }
    elapsedTime += engine().clock().deltaTime;
    // A zero duration means "at once" rather than a division by zero.
    const float t = timeToMove > 0 ? elapsedTime / timeToMove : 1.0f;
    const float s = TravelledFraction(interpolation, t);
    gameObject().SetPosition(startPosition + (destination - startPosition) * s);
    co_await NextFrame();
  }
}

void GamePiece::ChangeColor(GamePiece* pieceToMatch) {
  if (!pieceToMatch) return;
  auto* mine = GetComponent<SpriteRenderer>();
  auto* theirs = pieceToMatch->GetComponent<SpriteRenderer>();
  if (mine && theirs) mine->color = theirs->color;
  matchValue = pieceToMatch->matchValue;
}

}  // namespace m3
