/*
 * Plays a batch of games of one level from the command line and reports how they went. Run parses
 * and checks the arguments, loads and begins the level once as a trial, then hands the whole batch
 * to PlayGames. The games come back as one list in seed order; a failed game among them ends the
 * command with its own exit status before anything is summed up. Otherwise the list moves into a
 * BotRun, from which both the text and the optional JSON are written.
 */
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "game/LevelGoal.h"
#include "game/Types.h"
#include "tools/sim/Bot.h"
#include "tools/sim/BotRunner.h"
#include "tools/sim/BotSummary.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Options.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"

namespace m3::sim {

namespace {

const char* kDescription =
    "Plays N whole games of a level, game i with seed S+i: presses begin, and each\n"
    "time the board takes a swap waits SECONDS of game time, then makes a swap that\n"
    "makes a line or sets off a colour bomb, until the closing message.\n";
const char* kNotes =
    "Progress goes to standard error. The summary gives the win rate with its 95 %\n"
    "confidence interval, the stars, and the mean and spread of score, moves used\n"
    "and game time, and how many game seconds ran per wall second. The JSON also\n"
    "holds the frame step and every game, so that match3-sim merge can sum up runs\n"
    "over neighbouring seeds as one run.\n\n"
    "Exit status: 0 done, 2 bad arguments or files, 3 a check failed or a game\n"
    "did not end (the board and the seed are printed).\n";

// Each check returns as soon as it fails, so no game is played until the arguments are sound and
// the level has been begun once. Exit statuses keep bad input apart from a game that failed while
// it was played.
int Run(const Args& args, std::ostream& out, std::ostream& err) {
  cli::CommandLine cli("match3-sim bot", kDescription, kNotes);
  BotRunOptions o;
  AddLevel(cli, o.run);
  AddBotRunOptions(cli, o,
                   {{"random", "greedy", "search"}, "random",
                    "random: any such swap; greedy: the one whose first clear scores most, counting on a collection "
                    "level what it does for the goals still open; search: each of the greedy bot's best swaps "
                    "(--candidates) played out a few times (--rollouts) by the greedy bot, to the win, the loss or a "
                    "few swaps on (--horizon), on a "
                    "rules-only copy of the board, with refills it cannot foresee, and the one that wins most "
                    "(default random)",
                    "games to play (default 100)", "seed of the first game (default 1)",
                    "where includes and assets are found (default: the nearest folder named \"levels\" above the level "
                    "file)"});
  if (auto status = cli.Parse(args, out, err)) return *status;
  if (auto problem = CheckOneLevel(o.run)) return cli.Fail(err, *problem + " (see match3-sim bot --help)");
  if (!o.run.level()) return cli.Fail(err, "give a level file (see match3-sim bot --help)");
  if (auto problem = CheckJobs(o)) return cli.Fail(err, *problem);
  BotOptions options = o.Bot();
  // ParsePolicy gives nothing for a name it does not know, so this dereference relies on the
  // choices listed above being names that PolicyName returns. A new policy has to be added in both
  // places.
  options.policy = *ParsePolicy(o.policy);
  const RunOptions& run = o.run;
  const long plays = o.plays, jobs = o.jobs;
  const std::optional<std::string>& jsonFile = o.json;
  auto Fail = [&](const std::string& message) { return cli.Fail(err, message); };
  const std::string level = *run.level();

  LevelFiles levels(GameTypes());
  const Result<LevelFile> found = levels.Find(level, run.levelsFolder());
  if (!found) return Fail(found.error());
  const LevelFile& file = *found;
  std::string error;
  // Stays false when the level has no LevelGoal. It only tells the summary which kind of level was
  // played and does not affect the games.
  bool timed = false;
  {
    // Fail early, with the loader's message, when the level does not load,
    // and when it cannot be begun at all: that is the level's fault, not a
    // broken rule of the game.
    Session probe(file, SessionOptions{});
    if (auto started = probe.Start(); !started) return Fail(started.error());
    if (!probe.PressControl("GameManager.BeginGame", error)) return Fail(level + ": " + error);
    if (const LevelGoal* goal = probe.engine().world().FindObjectOfType<LevelGoal>())
      timed = goal->levelCounter == LevelCounter::Timer;
  }

  // Started after the trial session, so that loading the level there does not lower the reported
  // speed. A steady clock keeps the elapsed time from jumping when the system time is set.
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  std::vector<GameResult> results;
  Progress progress(err, "bot", plays);
  // False here means that the batch could not be run at all. A game that fails still gives true
  // and carries its message in its result, which the loop below looks for.
  if (!PlayGames(file, options, plays, jobs, [&](long done) { progress.Update(done, elapsed()); }, results, error))
    return Fail(error);
  const double wall = elapsed();

  // The results are in seed order and stop at the first failure, so the seed printed is the lowest
  // failing one, whatever the number of jobs.
  for (const GameResult& r : results)
    if (r.failure) {
      err << "match3-sim bot: game with seed " << r.seed << ": " << *r.failure << "\n";
      return kExitInvariant;
    }

  // The results are moved out here, so the search for failures has to come before this line and
  // nothing below may read them.
  BotRun summary{level, options.policy, options.think, options.dt, std::move(results), wall};
  summary.candidates = options.candidates;
  summary.rollouts = options.rollouts;
  summary.horizon = options.horizon;
  summary.timed = timed;
  // With the JSON on standard output, the text goes to standard error, so
  // that standard output parses as JSON alone.
  WriteBotText(summary, jsonFile && *jsonFile == "-" ? err : out);
  if (jsonFile) {
    if (*jsonFile == "-") {
      out << BotJson(summary, true) << "\n";
    } else {
      std::ofstream j(*jsonFile);
      // A stream that could not be opened fails this write too, so one test covers both cases.
      if (!(j << BotJson(summary, false) << "\n")) return Fail("cannot write " + *jsonFile);
    }
  }
  return kExitOk;
}

}  // namespace

Command BotCommand() { return {"bot", "Play many games with a bot and sum up how the level plays.", Run}; }

}  // namespace m3::sim
