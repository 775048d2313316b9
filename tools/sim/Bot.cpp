#include "tools/sim/Bot.h"

#include <algorithm>

#include "board/Board.h"
#include "board/ColourGrid.h"
#include "pieces/CollectionGoal.h"
#include "game/LevelGoal.h"
#include "hud/ScoreManager.h"
#include "platform/core/Random.h"
#include "tools/sim/BoardText.h"
#include "tools/sim/Session.h"

namespace m3::sim {

namespace {

constexpr double kGameLimit = 3600;  // Game seconds before a game counts as stuck.

// What a greedy player who reads the goal panel trades for the goals, in
// points: a piece a goal still wants is worth a line of three elsewhere; a
// collectible brought a row nearer the bottom the same; one that leaves the
// board (at the bottom, or blasted where it may be) ten times that.
constexpr int kGoalPiece = 60;
constexpr int kCollectibleRow = 60;
constexpr int kCollectibleOut = 600;

// The pieces of the first clearing pass a swap would start: its lines (or a
// colour bomb's pick), widened by two levels of blasts.
PieceList FirstClear(Board& board, int x1, int y1, int x2, int y2, const PieceList& lines) {
  GamePiece* a = board.allGamePieces.at(x1, y1).get();
  GamePiece* b = board.allGamePieces.at(x2, y2).get();
  PieceList list = lines;
  const bool aColor = Board::IsColorBomb(a), bColor = Board::IsColorBomb(b);
  if (aColor && bColor) {
    PieceList all;
    for (int x = 0; x < board.width; ++x)
      for (int y = 0; y < board.height; ++y) all.push_back(board.allGamePieces.at(x, y));
    list = ListUnion(list, all);
  } else if (aColor || bColor) {
    list = ListUnion(list, board.FindAllMatchValue((aColor ? b : a)->matchValue));
    list.push_back(aColor ? a : b);
  }
  list = ListUnion(list, board.GetBombedPieces(list));
  list = ListUnion(list, board.GetBombedPieces(list));
  return list;
}

// Each piece at multiplier 1 plus the bonus of a clear of four or more.
int ClearScore(const PieceList& list) {
  const int bonus = list.size() >= 4 ? 20 : 0;
  int score = 0;
  for (const auto& p : list)
    if (p) score += p->scoreValue + bonus;
  return score;
}

// The goal's own test of a piece (CollectionGoal::CollectPiece), without
// counting it.
bool Counts(const CollectionGoal& goal, const GamePiece& piece) {
  const auto* want = goal.prefabToCollect ? goal.prefabToCollect->GetComponent<SpriteRenderer>() : nullptr;
  const auto* shown = piece.GetComponent<SpriteRenderer>();
  return want && shown && want->sprite == shown->sprite && goal.prefabToCollect->matchValue == piece.matchValue;
}

int GoalValue(const Board& board, const PieceList& cleared, const LevelGoalCollected& goals) {
  int value = 0;
  for (const Ref<CollectionGoal>& goal : goals.collectionGoals) {
    if (!goal || goal->numberToCollect <= 0) continue;
    int collected = 0;
    for (const auto& p : cleared)
      if (p && Counts(*goal, *p)) ++collected;
    value += kGoalPiece * std::min(collected, goal->numberToCollect);
    for (const auto& entry : board.FindAllCollectibles()) {
      const GamePiece* c = entry.get();
      if (!c || !Counts(*goal, *c) || ListContains(cleared, entry)) continue;
      // Blasted, it counted above; else it falls by the cleared cells under it.
      int below = 0;
      for (const auto& p : cleared)
        if (p && p->xIndex == c->xIndex && p->yIndex < c->yIndex) ++below;
      value += below >= c->yIndex ? kCollectibleOut : kCollectibleRow * below;
    }
  }
  for (const auto& p : cleared)
    if (p && ComponentCast<const Collectible>(p.get())) {
      for (const Ref<CollectionGoal>& goal : goals.collectionGoals)
        if (goal && goal->numberToCollect > 0 && Counts(*goal, *p)) {
          value += kCollectibleOut - kGoalPiece;
          break;
        }
    }
  return value;
}

}  // namespace

std::vector<SwapChoice> FindSwaps(Board& board, const LevelGoalCollected* goals, bool scores) {
  std::vector<SwapChoice> out;
  // Most swaps make nothing; they are told apart on a copy of the colours, and
  // only those that make a line or set off a colour bomb are looked at on the
  // board itself.
  ColourGrid colours(board.allGamePieces);
  const bool quick = colours.exact() && colours.width() == board.width && colours.height() == board.height;
  bool colorBomb[ColourGrid::kMaxCells];
  if (quick)
    for (int x = 0; x < board.width; ++x)
      for (int y = 0; y < board.height; ++y)
        colorBomb[colours.Index(x, y)] = Board::IsColorBomb(board.allGamePieces.at(x, y).get());
  const int limit = std::max(board.width, board.height) - 1;
  for (int x = 0; x < board.width; ++x) {
    for (int y = 0; y < board.height; ++y) {
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        const int x2 = x + dx, y2 = y + dy;
        if (!board.IsWithinBounds(x2, y2)) continue;
        if (quick) {
          if (colours.at(x, y) == ColourGrid::kEmpty || colours.at(x2, y2) == ColourGrid::kEmpty) continue;
          std::swap(colours.at(x, y), colours.at(x2, y2));
          const bool makes = colours.HasLine(x, y, 3, limit) || colours.HasLine(x2, y2, 3, limit);
          std::swap(colours.at(x, y), colours.at(x2, y2));
          if (!makes && !colorBomb[colours.Index(x, y)] && !colorBomb[colours.Index(x2, y2)]) continue;
          // The copy answers what the board's line search would (see
          // ColourGrid); only the scores need the board itself.
          if (!scores) {
            out.push_back({x, y, x2, y2});
            continue;
          }
        }
        Ref<GamePiece>& ca = board.allGamePieces.at(x, y);
        Ref<GamePiece>& cb = board.allGamePieces.at(x2, y2);
        GamePiece* a = ca.get();
        GamePiece* b = cb.get();
        if (!a || !b) continue;
        // Look at the board as the swap would leave it, then put it back.
        std::swap(ca, cb);
        std::swap(a->xIndex, b->xIndex);
        std::swap(a->yIndex, b->yIndex);
        const PieceList lines = ListUnion(board.FindMatchesAt(x, y, 3), board.FindMatchesAt(x2, y2, 3));
        const bool setsOffColorBomb = Board::IsColorBomb(a) || Board::IsColorBomb(b);
        int score = 0, goalValue = 0;
        if (scores && (!lines.empty() || setsOffColorBomb)) {
          const PieceList cleared = FirstClear(board, x, y, x2, y2, lines);
          score = ClearScore(cleared);
          if (goals) goalValue = GoalValue(board, cleared, *goals);
        }
        std::swap(ca, cb);
        std::swap(a->xIndex, b->xIndex);
        std::swap(a->yIndex, b->yIndex);
        if (!lines.empty() || setsOffColorBomb) out.push_back({x, y, x2, y2, score, goalValue});
      }
    }
  }
  return out;
}

GameResult PlayGame(const LevelFile& level, const BotOptions& options, uint64_t seed) {
  GameResult result;
  result.seed = seed;
  SessionOptions so;
  so.seed = seed;
  so.dt = options.dt;
  so.check = options.check;
  so.keepLog = false;
  Session session(level, so);
  if (auto started = session.Start(); !started) {
    result.failure = started.error();
    return result;
  }
  std::string error;
  // The bot's own choices draw from a generator of their own, so the game's
  // sequence is the same whichever policy plays.
  Random choices(seed ^ 0x9e3779b97f4a7c15ULL);
  // The greedy bot reads the level's collection goals, as a player reads the
  // goal panel; on a level without them it plays for the score alone.
  const LevelGoalCollected* goals =
      options.policy == Policy::Greedy ? session.engine().FindObjectOfType<LevelGoalCollected>() : nullptr;
  if (!session.PressControl("GameManager.BeginGame", error)) {
    result.failure = error;
    return result;
  }
  double readySince = -1;
  while (!session.closingShown()) {
    if (session.engine().clock().time > kGameLimit) {
      result.failure = "the game did not end within " + std::to_string(static_cast<int>(kGameLimit)) +
                       " s of game time\n" + FormatBoardText(session.CurrentBoard());
      return result;
    }
    if (session.AcceptsSwap()) {
      const double now = session.engine().clock().time;
      if (readySince < 0) readySince = now;
      if (now - readySince + 1e-9 >= options.think) {
        readySince = -1;
        std::vector<SwapChoice> swaps = FindSwaps(*session.board(), goals, options.policy == Policy::Greedy);
        if (!swaps.empty()) {
          SwapChoice pick = swaps.front();
          if (options.policy == Policy::Random) {
            pick = swaps[static_cast<size_t>(choices.Range(0, static_cast<int>(swaps.size())))];
          } else {
            for (const SwapChoice& s : swaps)
              if (s.firstClearScore + s.goalValue > pick.firstClearScore + pick.goalValue) pick = s;
          }
          session.PointerOnCell(PointerType::Down, pick.x1, pick.y1);
          session.Frame();
          session.PointerOnCell(PointerType::Move, pick.x2, pick.y2);
          session.Frame();
          session.ReleasePointer();
          ++result.movesUsed;
        } else {
          // A board dealt without a move: do what a player would, shuffle.
          session.PressControl("Board.ShuffleBoard", error);
        }
      }
    } else {
      readySince = -1;
    }
    session.Frame();
    if (session.failure()) {
      result.failure = *session.failure() + "\n" + FormatBoardText(session.CurrentBoard());
      return result;
    }
  }
  const auto& r = session.result();
  result.winner = r.winner;
  result.score = r.score;
  result.stars = r.stars;
  result.movesLeft = r.movesLeft;
  result.timeLeft = r.timeLeft;
  result.gameTime = session.engine().clock().time;
  return result;
}

}  // namespace m3::sim
