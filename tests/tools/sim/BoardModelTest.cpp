// The rules-only board against the engine: random games of the fixture and
// campaign levels, and before each of their swaps the model reads the board
// and plays the same swap. Once the engine's resolution has ended, both must
// hold the same pieces, tiles, score, stars, goals, moves and collectibles,
// and their random generators must stand at the same number: a draw too many
// or too few anywhere (a refill, a sound's pitch, a time bonus, a shuffle)
// shows there, and from then on every refill would differ.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "game/LevelGoal.h"
#include "game/Types.h"
#include "pieces/TimeBonus.h"
#include "pieces/GamePiece.h"
#include "pieces/Tile.h"
#include "platform/core/Random.h"
#include "tools/sim/BoardModel.h"
#include "play/BoardText.h"
#include "tools/sim/Bot.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Session.h"

using namespace m3;
using namespace m3::sim;
using namespace m3::play;

namespace {

// The first difference between the settled board and the model, or "".
std::string Differs(Session& session, const BoardModel& model, ModelRules& rules) {
  Board& board = *session.board();
  std::ostringstream d;
  for (int x = 0; x < board.width; ++x)
    for (int y = 0; y < board.height; ++y) {
      const GamePiece* piece = board.allGamePieces.at(x, y).get();
      const ModelPiece* m = model.At(x, y);
      if (!piece != !m) return "cell (" + std::to_string(x) + "," + std::to_string(y) + "): piece only on one side";
      if (piece) {
        const ModelKind& want = rules.kinds[static_cast<size_t>(rules.KindOf(*piece, false))];
        const ModelKind& got = model.KindOf(*m);
        if (piece->matchValue != m->colour || want.scoreValue != got.scoreValue || want.isBomb != got.isBomb ||
            want.bomb != got.bomb || want.collectible != got.collectible || want.sprite != got.sprite)
          return "cell (" + std::to_string(x) + "," + std::to_string(y) + "): another piece";
        const auto* bonus = piece->GetComponent<TimeBonus>();
        if ((bonus ? bonus->bonusValue : 0) != m->bonus)
          return "cell (" + std::to_string(x) + "," + std::to_string(y) + "): another time bonus";
      }
      if (const Tile* tile = board.allTiles.at(x, y).get())
        if (tile->tileType != model.TileAt(x, y) || tile->breakableValue != model.BreakableAt(x, y))
          return "tile (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  const BoardModel now = BoardModel::Read(rules, session.engine(), board);
  if (now.score != model.score) d << "score " << now.score << " vs model " << model.score;
  else if (now.stars != model.stars) d << "stars";
  else if (now.starLit != model.starLit) d << "lit stars";
  else if (now.movesLeft != model.movesLeft) d << "moves left";
  else if (now.collectibleCount != model.collectibleCount) d << "collectible count";
  else if (now.toCollect != model.toCollect) d << "collection goals";
  else {
    Random a = now.random, b = model.random;
    if (a.NextU32() != b.NextU32()) d << "random generator";
  }
  return d.str();
}

struct Tally {
  long boards = 0, bombs = 0, collectibles = 0, bonuses = 0;
};

// Plays `games` games of a level with random swaps, each checked. Stops the
// level at its first difference, which it reports with the board before.
void Agree(const std::string& path, int games, Tally& tally) {
  LevelFiles levels(GameTypes());
  const Result<LevelFile> found = levels.Find(path, std::nullopt);
  ASSERT_TRUE(found) << found.error();
  for (int g = 0; g < games; ++g) {
    SessionOptions so;
    so.seed = 1000 + static_cast<uint64_t>(g);
    so.keepLog = false;
    Session session(*found, so);
    ASSERT_TRUE(session.Start());
    std::string error;
    ASSERT_TRUE(session.PressControl("GameManager.BeginGame", error)) << error;
    Random pick(77 + static_cast<uint64_t>(g));
    std::optional<ModelRules> rules;
    for (int frames = 0; !session.closingShown() && frames < 200000; ++frames) {
      if (!session.AcceptsSwap()) {
        session.Frame();
        continue;
      }
      Board& board = *session.board();
      const std::vector<SwapChoice> swaps = FindSwaps(board, nullptr, false);
      if (swaps.empty()) break;
      const SwapChoice s = swaps[static_cast<size_t>(pick.Range(0, static_cast<int>(swaps.size())))];
      if (!rules) rules = ModelRules::Read(session.engine(), board);
      BoardModel model = BoardModel::Read(*rules, session.engine(), board);
      // The rollouts' greedy bot weighs every swap as the board's greedy bot does.
      {
        const std::vector<SwapChoice> weighed =
            FindSwaps(board, session.engine().world().FindObjectOfType<LevelGoalCollected>(), true);
        const std::vector<BoardModel::Choice> modelled = model.Swaps(true);
        ASSERT_EQ(weighed.size(), modelled.size()) << path;
        for (size_t i = 0; i < weighed.size(); ++i) {
          const SwapChoice& w = weighed[i];
          const BoardModel::Choice& m = modelled[i];
          ASSERT_TRUE(w.x1 == m.x1 && w.y1 == m.y1 && w.x2 == m.x2 && w.y2 == m.y2 &&
                      w.firstClearScore + w.goalValue == m.value)
              << path << ": swap " << i << " weighed " << w.firstClearScore + w.goalValue << ", modelled " << m.value
              << " on\n"
              << FormatBoardText(session.CurrentBoard());
        }
      }
      const std::string before = FormatBoardText(session.CurrentBoard());
      ASSERT_TRUE(model.Swap(s.x1, s.y1, s.x2, s.y2)) << path << ": the model refused a swap the bot found";
      session.DragCells(s.x1, s.y1, s.x2, s.y2);
      for (int wait = 0; wait < 100000 && (wait < 2 || !board.activity().AtRest()); ++wait) session.Frame();
      // The clock can run out in the frames the drag takes, and a game that
      // is over takes no swap; the model, which has no clock, would.
      LevelGoal* goal = session.engine().world().FindObjectOfType<LevelGoal>();
      if (goal && goal->IsGameOver() && FormatBoardText(session.CurrentBoard()) == before) break;
      ++tally.boards;
      for (int x = 0; x < model.width(); ++x)
        for (int y = 0; y < model.height(); ++y)
          if (const ModelPiece* m = model.At(x, y)) {
            tally.bombs += model.KindOf(*m).isBomb;
            tally.collectibles += model.KindOf(*m).collectible;
            tally.bonuses += m->bonus != 0;
          }
      const std::string differs = Differs(session, model, *rules);
      ASSERT_EQ(differs, "") << path << ", seed " << so.seed << ", swap (" << s.x1 << "," << s.y1 << ")-(" << s.x2
                             << "," << s.y2 << ") on\n"
                             << before << "after\n"
                             << FormatBoardText(session.CurrentBoard());
    }
  }
}

}  // namespace

TEST(BoardModel, AgreesWithTheEngineOnRandomGames) {
  Tally tally;
  for (const char* level : {"levels/test/scored.json", "levels/test/timed.json", "levels/test/collected.json"})
    Agree(level, 20, tally);
  // The campaign levels with no rule the model leaves out: not those with
  // bomb combos (11, 15, 17, 20) or cages (14, 17). The finale (4, 6, 9, 13)
  // comes after the last swap; 2 and 9 have goals of breakable tiles. Between
  // them they hold collectibles, breakable tiles, holes and the clock.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 16, 18, 19}) {
    char path[64];
    std::snprintf(path, sizeof path, "levels/campaign/level%02d.json", n);
    Agree(path, 10, tally);
  }
  // Boards enough, and among them the bombs, collectibles and time bonuses
  // whose rules the model follows.
  EXPECT_GE(tally.boards, 2000);
  EXPECT_GT(tally.bombs, 100);
  EXPECT_GT(tally.collectibles, 100);
  EXPECT_GT(tally.bonuses, 100);
  std::printf("%ld boards; on them %ld bombs, %ld collectibles, %ld time bonuses\n", tally.boards, tally.bombs, tally.collectibles, tally.bonuses);
}
