#include "game/LevelTip.h"

#include <algorithm>
#include <cmath>

#include "board/Board.h"
#include "game/Campaign.h"
#include "pieces/GamePiece.h"
#include "pieces/Tile.h"
#include "platform/core/Input.h"
#include "shared/GameEvents.h"

namespace m3 {

namespace {

std::string CellName(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// The starting piece each cell gets (the last entry for a cell), by template.
Grid<const GamePiece*> StartingPieces(const Board& board) {
  Grid<const GamePiece*> pieces(board.width, board.height);
  for (const Board::StartingObject& s : board.startingGamePieces)
    if (s.prefab && board.IsWithinBounds(s.x, s.y)) pieces.at(s.x, s.y) = s.prefab->GetComponent<GamePiece>();
  return pieces;
}

// A line of three or more through (x, y), of the colour there, along one axis.
bool LineThrough(const Grid<const GamePiece*>& pieces, int x, int y, int dx, int dy) {
  const GamePiece* start = pieces.at(x, y);
  if (!start || start->matchValue == MatchValue::None) return false;
  int n = 1;
  for (int sign : {1, -1})
    for (int i = 1;; ++i) {
      const int cx = x + sign * i * dx, cy = y + sign * i * dy;
      if (cx < 0 || cy < 0 || cx >= pieces.width() || cy >= pieces.height()) break;
      const GamePiece* p = pieces.at(cx, cy);
      if (!p || p->matchValue != start->matchValue) break;
      ++n;
    }
  return n >= 3;
}

}  // namespace

std::string LevelTip::CheckSwap(const Board& board, const LevelTip& tip) {
  const std::string swap = "swapping " + CellName(tip.fromX, tip.fromY) + " with " + CellName(tip.toX, tip.toY);
  if (!board.IsWithinBounds(tip.fromX, tip.fromY) || !board.IsWithinBounds(tip.toX, tip.toY))
    return swap + ": a cell off the board";
  if (std::abs(tip.fromX - tip.toX) + std::abs(tip.fromY - tip.toY) != 1) return swap + ": cells that are not neighbours";
  Grid<const GamePiece*> pieces = StartingPieces(board);
  for (const auto& [x, y] : {std::pair{tip.fromX, tip.fromY}, std::pair{tip.toX, tip.toY}}) {
    if (!pieces.at(x, y)) return swap + ": " + CellName(x, y) + " holds no starting piece";
    for (const Board::Cell& c : board.startingCages)
      if (c.x == x && c.y == y) return swap + ": " + CellName(x, y) + " is caged";
  }
  const GamePiece* a = pieces.at(tip.fromX, tip.fromY);
  const GamePiece* b = pieces.at(tip.toX, tip.toY);
  if (Board::IsColorBomb(a) || Board::IsColorBomb(b) || board.ComboOf(a, b) != ComboKind::None) return {};
  std::swap(pieces.at(tip.fromX, tip.fromY), pieces.at(tip.toX, tip.toY));
  for (const auto& [x, y] : {std::pair{tip.fromX, tip.fromY}, std::pair{tip.toX, tip.toY}})
    if (LineThrough(pieces, x, y, 1, 0) || LineThrough(pieces, x, y, 0, 1)) return {};
  return swap + " makes no line of the level's starting pieces";
}

void LevelTip::OnActivate() {
  if (card)
    if (const auto* rt = card->GetComponent<RectTransform>()) cardHome_ = rt->anchoredPosition;
  if (card) card->SetActive(false);
  if (hand) hand->SetActive(false);
  if (tip.empty()) return;
  if (const Board* board = engine().world().FindObjectOfType<Board>())
    if (const std::string why = CheckSwap(*board, *this); !why.empty())
      engine().log().Warning("Tip \"" + tip + "\": " + why + "!");
  StartRoutine(*this, TipRoutine());
}

Routine LevelTip::TipRoutine() {
  if (const Campaign* campaign = Campaign::Of(engine()); campaign && campaign->TipSeen(tip)) co_return;
  // The tip waits for the opening board, ready for the player's first swap.
  for (;;) {
    const Board* board = engine().world().FindObjectOfType<Board>();
    if (!board) co_return;
    if (board->TakesSwap()) break;
    co_await NextFrame();
  }
  Show();
  const uint64_t presses = engine().input().presses();
  float shown = 0;
  while (engine().input().presses() == presses) {
    co_await NextFrame();
    shown += static_cast<float>(engine().clock().deltaTime);
    PlaceHand(shown);
    // A turned screen has moved the board under the card.
    if (engine().screenWidth() != placedForWidth_ || engine().screenHeight() != placedForHeight_) PlaceCard();
  }
  Hide();
}

void LevelTip::Show() {
  showing_ = true;
  if (card) card->SetActive(true);
  if (cardText) cardText->SetText(text);
  if (hand) hand->SetActive(true);
  PlaceHand(0);
  PlaceCard();
  engine().events().Publish(TipShown{tip, fromX, fromY, toX, toY});
  if (Campaign* campaign = Campaign::Of(engine())) campaign->MarkTipSeen(tip);
}

void LevelTip::Hide() {
  showing_ = false;
  if (card) card->SetActive(false);
  if (hand) hand->SetActive(false);
  engine().events().Publish(TipHidden{});
}

// The card stands over the board's middle, on screen, and never over the two
// cells it is about: a swap the card would cover (the bottom row, on a board
// that fills the screen down to the card) takes the card to just above it,
// or below it when there is no room above.
void LevelTip::PlaceCard() {
  placedForWidth_ = engine().screenWidth();
  placedForHeight_ = engine().screenHeight();
  auto* rt = card ? card->GetComponent<RectTransform>() : nullptr;
  const Camera* camera = Camera::Main(engine());
  if (!rt || !camera) return;
  rt->anchoredPosition = cardHome_;
  const Rect r = rt->ScreenRect();
  const float units = rt->width();
  if (r.w <= 0 || r.h <= 0 || units <= 0) return;
  const float pixelsPerUnit = r.w / units;
  const Vec2 a = camera->WorldToScreen({static_cast<float>(fromX), static_cast<float>(fromY), 0});
  const Vec2 b = camera->WorldToScreen({static_cast<float>(toX), static_cast<float>(toY), 0});
  const float halfCell = std::abs(camera->WorldToScreen({0.5f, 0, 0}).x - camera->WorldToScreen({0, 0, 0}).x);
  const float gap = halfCell * 0.5f;
  const float top = std::min(a.y, b.y) - halfCell - gap, bottom = std::max(a.y, b.y) + halfCell + gap;
  float dx = 0, dy = 0;  // Pixels, y down.
  if (const Board* board = engine().world().FindObjectOfType<Board>()) {
    const float middle = camera->WorldToScreen({static_cast<float>(board->width - 1) * 0.5f, 0, 0}).x;
    const SafeArea& safe = engine().safeArea();
    const float left = safe.left, right = static_cast<float>(engine().screenWidth()) - safe.right;
    dx = std::clamp(middle - r.w * 0.5f, left, std::max(left, right - r.w)) - r.x;
  }
  if (r.y < bottom && r.y + r.h > top) {
    if (top - r.h >= engine().safeArea().top)
      dy = top - (r.y + r.h);
    else
      dy = bottom - r.y;
  }
  rt->anchoredPosition = {cardHome_.x + dx / pixelsPerUnit, cardHome_.y - dy / pixelsPerUnit};
}

// A press on the first piece, a drag onto the second, a rest there, again.
void LevelTip::PlaceHand(float t) {
  if (!hand) return;
  const float cycle = 2 * std::max(handMoveTime, 0.05f);
  const float phase = std::fmod(t, cycle) / cycle;
  float along = 0;
  if (phase > 0.2f && phase < 0.7f) {
    const float u = (phase - 0.2f) / 0.5f;
    along = u * u * (3 - 2 * u);
  } else if (phase >= 0.7f) {
    along = 1;
  }
  const float x = static_cast<float>(fromX) + (static_cast<float>(toX - fromX)) * along;
  const float y = static_cast<float>(fromY) + (static_cast<float>(toY - fromY)) * along;
  hand->SetPosition({x, y, hand->position().z});
}

}  // namespace m3
