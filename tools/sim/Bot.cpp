#include "tools/sim/Bot.h"

#include <algorithm>
#include <cmath>

#include "board/Board.h"
#include "board/ColourGrid.h"
#include "pieces/CollectionGoal.h"
#include "game/LevelGoal.h"
#include "hud/ScoreManager.h"
#include "platform/core/Random.h"
#include "play/BoardText.h"
#include "tools/sim/BoardModel.h"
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
// colour bomb's pick, or two bombs' combo), widened by two levels of blasts.
// Called with the swap made: the dragged piece stands on (x2, y2).
PieceList FirstClear(Board& board, int x1, int y1, int x2, int y2, const PieceList& lines) {
  GamePiece* a = board.allGamePieces.at(x1, y1).get();
  GamePiece* b = board.allGamePieces.at(x2, y2).get();
  if (const ComboKind combo = board.ComboOf(a, b); combo != ComboKind::None) {
    PieceList list = board.ComboArea(combo, x2, y2, b, a);
    list = ListUnion(list, board.GetBombedPieces(list));
    return ListUnion(list, board.GetBombedPieces(list));
  }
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
    // A hit on a breakable tile, or a cage opened, is a step to such a goal.
    if (goal->collects != CollectKind::Pieces) {
      int steps = 0;
      for (const auto& p : cleared) {
        if (!p) continue;
        if (goal->collects == CollectKind::Cages) {
          steps += board.IsCagedAt(p->xIndex, p->yIndex);
        } else if (const Tile* t = board.allTiles.at(p->xIndex, p->yIndex).get()) {
          steps += t->tileType == TileType::Breakable && !board.IsCagedAt(p->xIndex, p->yIndex);
        }
      }
      value += kGoalPiece * steps;
      continue;
    }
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

// A rollout that has not ended after this many swaps (a board no shuffle
// helps, on a level without a move limit) is scored as it stands.
constexpr int kMaxRolloutMoves = 500;
// Once the game is won, the search looks this many swaps ahead for points.
constexpr int kPointsHorizon = 2;

uint64_t Mix(uint64_t a, uint64_t b) {
  uint64_t z = a + 0x9e3779b97f4a7c15ULL * (b + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// How far a game has come towards its win, 0 to 1: the score towards the
// first goal, and on a collection level the mean of that and of the goals'
// progress since `wantedBefore`.
double Progress(const BoardModel& m, const std::vector<int>& wantedBefore) {
  const ModelRules& r = m.rules();
  double progress = 1;
  if (!r.scoreGoals.empty() && r.scoreGoals.front() > 0)
    progress = std::clamp(static_cast<double>(m.score) / r.scoreGoals.front(), 0.0, 1.0);
  long before = 0, now = 0;
  for (size_t g = 0; g < wantedBefore.size(); ++g) {
    before += std::max(0, wantedBefore[g]);
    now += std::max(0, m.toCollect[g]);
  }
  if (before > 0) progress = 0.5 * progress + 0.5 * (1 - static_cast<double>(now) / static_cast<double>(before));
  return progress;
}

// What is left of the level's moves or seconds, as a fraction of its own.
double LeftFraction(const BoardModel& m, double left) {
  const ModelRules& r = m.rules();
  const int all = r.counter == LevelCounter::Timer ? r.maxTime : r.moveLimit;
  return std::clamp(left / std::max(1, all), 0.0, 1.0);
}

double Left(const BoardModel& m) {
  return m.rules().counter == LevelCounter::Timer ? m.timeLeft : m.movesLeft;
}

// How good a rollout is where it stopped: any win beats any loss, a win
// made with more moves or time to spare beats a narrower one, and a loss
// nearer the goals beats one further off, so that the search still has a
// direction on a level it rarely wins.
double Outcome(const BoardModel& m, const std::vector<int>& wantedBefore) {
  if (m.IsWinner()) return 1 + 0.5 * LeftFraction(m, Left(m));
  return 0.5 * Progress(m, wantedBefore);
}

// A rollout cut short at the horizon: the pace it kept from `start` carried
// on over what is left of the moves or the clock, scored as if it had ended
// where that pace leads. On a timed level the pace is per second spent
// (swaps and thinking), and the clock's later bonuses are not foreseen.
double Projected(const BoardModel& start, const BoardModel& m, const std::vector<int>& wantedBefore, double spent) {
  const double p0 = Progress(start, wantedBefore), p1 = Progress(m, wantedBefore);
  const double used = m.rules().counter == LevelCounter::Timer ? spent : start.movesLeft - m.movesLeft;
  const double left = Left(m);
  if (used <= 0 || p1 <= p0) return 0.5 * p1;
  const double rate = (p1 - p0) / used;
  const double reached = p1 + rate * left;
  if (reached < 1) return 0.5 * reached;
  return 1 + 0.5 * LeftFraction(m, left - (1 - p1) / rate);
}

// Plays `first` and then the greedy bot on a copy: until the game is won or
// lost, or, when it was won already (`forPoints`), a few swaps on for the
// score. A won game stays won (the score and the goals only ever move
// towards it), so a rollout that reaches the win has said all it can about
// winning; playing on to the end is what made timed levels with time bonuses
// slow, where a good player keeps the clock going for minutes. For the same
// reason a rollout that has not decided after `horizon` swaps is judged by
// its pace.
double Rollout(const BoardModel& start, const SwapChoice& first, double think, uint64_t seed, bool forPoints,
               int horizon) {
  BoardModel m = start;
  const std::vector<int> wanted = m.toCollect;
  m.random.Seed(seed);
  const bool timed = m.rules().counter == LevelCounter::Timer;
  double spent = 0;  // Game seconds, on a timed level.
  auto swap = [&](int x1, int y1, int x2, int y2) {
    const double before = m.elapsed;
    m.Swap(x1, y1, x2, y2);
    if (timed) {
      m.timeLeft -= m.elapsed - before;
      spent += m.elapsed - before;
    }
  };
  auto ended = [&] { return m.IsGameOver() || (!forPoints && m.IsWinner()); };
  swap(first.x1, first.y1, first.x2, first.y2);
  const int limit = forPoints ? kPointsHorizon : std::min(kMaxRolloutMoves, horizon > 0 ? horizon : kMaxRolloutMoves);
  int moves = 1;
  for (; moves < limit && !ended(); ++moves) {
    if (timed) {
      spent += think;
      if ((m.timeLeft -= think) <= 0) break;
    }
    const std::vector<BoardModel::Choice> swaps = m.Swaps(true);
    if (swaps.empty()) {
      m.Shuffle();
      continue;
    }
    const BoardModel::Choice* pick = &swaps.front();
    for (const BoardModel::Choice& c : swaps)
      if (c.value > pick->value) pick = &c;
    swap(pick->x1, pick->y1, pick->x2, pick->y2);
  }
  if (forPoints) return m.score;
  if (!ended() && moves >= limit && limit < kMaxRolloutMoves) return Projected(start, m, wanted, spent);
  return Outcome(m, wanted);
}

// The search bot's swap: the greedy bot's best few, each played out a few
// times on the rules-only board with random numbers of the search's own (the
// same for every candidate, so that they are told apart by the swap and not
// by luck), and the one with the best mean outcome; ties go to the greedy
// bot's order.
SwapChoice SearchPick(const std::vector<SwapChoice>& swaps, ModelRules& rules, Session& session,
                      const BotOptions& options, uint64_t seed, int move) {
  std::vector<size_t> order(swaps.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return swaps[a].firstClearScore + swaps[a].goalValue > swaps[b].firstClearScore + swaps[b].goalValue;
  });
  const size_t candidates = std::min(order.size(), static_cast<size_t>(std::max(1, options.candidates)));
  if (candidates == 1 || options.rollouts < 1) return swaps[order.front()];
  const BoardModel now = BoardModel::Read(rules, session.engine(), *session.board());
  const bool won = now.IsWinner();
  size_t best = order.front();
  double bestValue = -1;
  for (size_t c = 0; c < candidates; ++c) {
    double value = 0;
    for (int r = 0; r < options.rollouts; ++r)
      value += Rollout(now, swaps[order[c]], options.think,
                       Mix(Mix(seed, static_cast<uint64_t>(move)), static_cast<uint64_t>(r)), won, options.horizon);
    if (value > bestValue) {
      bestValue = value;
      best = order[c];
    }
  }
  return swaps[best];
}

// Before the first frame, so that the game manager and the clock read the
// changed values as they wake.
void ApplyChange(Engine& engine, const GoalChange& change) {
  LevelGoal* goal = engine.world().FindObjectOfType<LevelGoal>();
  if (!goal) return;
  if (change.moves) goal->movesLeft = *change.moves;
  if (change.time) goal->timeLeft = *change.time;
  if (change.scoreGoals) goal->scoreGoals = *change.scoreGoals;
  auto* collected = dynamic_cast<LevelGoalCollected*>(goal);
  if (change.firstToCollect && collected && !collected->collectionGoals.empty() && collected->collectionGoals.front()) {
    const double first = collected->collectionGoals.front()->numberToCollect;
    for (const Ref<CollectionGoal>& g : collected->collectionGoals)
      if (g && first > 0)
        g->numberToCollect = std::max(1, static_cast<int>(std::lround(g->numberToCollect * *change.firstToCollect / first)));
  }
}

}  // namespace

const char* PolicyName(Policy policy) {
  switch (policy) {
    case Policy::Random: return "random";
    case Policy::Greedy: return "greedy";
    case Policy::Search: return "search";
  }
  return "random";
}

std::optional<Policy> ParsePolicy(const std::string& name) {
  for (Policy p : {Policy::Random, Policy::Greedy, Policy::Search})
    if (name == PolicyName(p)) return p;
  return std::nullopt;
}

std::vector<SwapChoice> FindSwaps(Board& board, const LevelGoalCollected* goals, bool scores) {
  std::vector<SwapChoice> out;
  // Most swaps make nothing; they are told apart on a copy of the colours, and
  // only those that make a line or set off a colour bomb are looked at on the
  // board itself.
  ColourGrid colours(board.allGamePieces);
  const bool quick = colours.exact() && colours.width() == board.width && colours.height() == board.height;
  // Pieces that a swap sets off without a line: colour bombs, and any bomb
  // where two swapped bombs go off together.
  bool colorBomb[ColourGrid::kMaxCells];
  bool bomb[ColourGrid::kMaxCells];
  if (quick)
    for (int x = 0; x < board.width; ++x)
      for (int y = 0; y < board.height; ++y) {
        const GamePiece* piece = board.allGamePieces.at(x, y).get();
        colorBomb[colours.Index(x, y)] = Board::IsColorBomb(piece);
        const auto* b = ComponentCast<const Bomb>(piece);
        bomb[colours.Index(x, y)] = board.bombCombos && b && b->bombType != BombType::None;
      }
  const int limit = std::max(board.width, board.height) - 1;
  for (int x = 0; x < board.width; ++x) {
    for (int y = 0; y < board.height; ++y) {
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        const int x2 = x + dx, y2 = y + dy;
        // A caged piece cannot be swapped.
        if (!board.IsWithinBounds(x2, y2) || board.IsCagedAt(x, y) || board.IsCagedAt(x2, y2)) continue;
        if (quick) {
          if (colours.at(x, y) == ColourGrid::kEmpty || colours.at(x2, y2) == ColourGrid::kEmpty) continue;
          std::swap(colours.at(x, y), colours.at(x2, y2));
          const bool makes = colours.HasLine(x, y, 3, limit) || colours.HasLine(x2, y2, 3, limit);
          std::swap(colours.at(x, y), colours.at(x2, y2));
          if (!makes && !colorBomb[colours.Index(x, y)] && !colorBomb[colours.Index(x2, y2)] &&
              !(bomb[colours.Index(x, y)] && bomb[colours.Index(x2, y2)]))
            continue;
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
        const bool setsOffColorBomb =
            Board::IsColorBomb(a) || Board::IsColorBomb(b) || board.ComboOf(a, b) != ComboKind::None;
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
  if (options.change.any()) so.beforeFirstFrame = [change = options.change](Engine& engine) { ApplyChange(engine, change); };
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
  const bool weighs = options.policy != Policy::Random;
  const LevelGoalCollected* goals = weighs ? session.engine().world().FindObjectOfType<LevelGoalCollected>() : nullptr;
  std::optional<ModelRules> rules;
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
        std::vector<SwapChoice> swaps = FindSwaps(*session.board(), goals, weighs);
        if (!swaps.empty()) {
          SwapChoice pick = swaps.front();
          if (options.policy == Policy::Random) {
            pick = swaps[static_cast<size_t>(choices.Range(0, static_cast<int>(swaps.size())))];
          } else if (options.policy == Policy::Search) {
            if (!rules) rules = ModelRules::Read(session.engine(), *session.board());
            pick = SearchPick(swaps, *rules, session, options, seed, result.movesUsed);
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
