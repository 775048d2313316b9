// match3-sim campaign: every level of the campaign played by the random and
// the greedy bot, so that the difficulty curve is measured, not guessed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "board/Board.h"
#include "platform/core/ShownText.h"
#include "game/LevelGoal.h"
#include "game/Types.h"
#include "tools/sim/Bot.h"
#include "tools/sim/BotRunner.h"
#include "tools/sim/CampaignList.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Options.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"

namespace m3::sim {

namespace {

// The limits in this text are written out a second time in Run's curve check, and the thinking
// times in kSweep. A change to one needs the same change in the other.
const char* kDescription =
    "Plays every level of a campaign list (default levels/campaign/campaign.json)\n"
    "N times with each bot (random, greedy and search unless --policy says), as the\n"
    "bot command does (game i with seed S+i), and prints one row per level: its name,\n"
    "goal kind, board, limit and designed win rate, and for each bot the win rate\n"
    "with its 95 % interval, the mean stars and the mean moves or seconds left in\n"
    "the games it won; for the search bot also what is left in its best 5 % of games,\n"
    "and on a timed level its win rate thinking 0.5, 1 and 2 s before each swap.\n"
    "Then it says where the campaign misses its designed curve: with the list's\n"
    "targets, every level whose search-bot win rate is more than 5 points from its\n"
    "target and, in a campaign of chapters, any such level among the first three under\n"
    "95 %, a chapter's last level over 45 %, and any level under 20 %; without\n"
    "targets, the first three levels won by\n"
    "the random bot under 80 %, the last five by the greedy bot over 60 %, and any\n"
    "level won by the greedy bot under 5 %.\n";
const char* kNotes =
    "Progress goes to standard error. --check-curve plays the search bot (2401 games\n"
    "per level and bot unless --plays says) and fails when the curve is missed.\n\n"
    "Exit status: 0 done, 2 bad arguments or files (a level that does not load is\n"
    "named), 3 a check failed or a game did not end (the level, seed and board are\n"
    "printed), 4 --check-curve: the campaign misses its designed curve.\n";

// "1,3,5-7" -> {1, 3, 5, 6, 7}.
bool ParseOnly(const std::string& text, std::set<long>& out) {
  // Only the lower bound and the order of a range are checked in this function. Run compares the
  // numbers with the length of the list once it has read it.
  constexpr long kMost = std::numeric_limits<long>::max();
  std::stringstream s(text);
  std::string part;
  // A comma at the very end adds no part, so "1," reads as {1}.
  while (std::getline(s, part, ',')) {
    const size_t dash = part.find('-');
    long from = 0, to = 0;
    if (dash == std::string::npos) {
      if (!cli::ParseWhole(part, 0, kMost, from)) return false;
      // A single number is a range of one, so both forms share the checks and the loop below.
      to = from;
    } else if (!cli::ParseWhole(part.substr(0, dash), 0, kMost, from) ||
               !cli::ParseWhole(part.substr(dash + 1), 0, kMost, to)) {
      return false;
    }
    // Refuses "0", since levels count from 1, and a range that runs backwards, such as "7-5".
    if (from < 1 || to < from) return false;
    // The set swallows repeats: "1-3,2" gives {1, 2, 3}.
    for (long i = from; i <= to; ++i) out.insert(i);
  }
  // An empty text must fail, because Run takes an empty set to mean every level.
  return !out.empty();
}

// What the table and the JSON say about a level, read from a session that is started but not
// played.
struct LevelInfo {
  std::string name, kind, counter;  // kind: scored, timed, collected; counter: moves, time.
  int width = 0, height = 0, limit = 0;
  std::vector<int> scoreGoals;
};

// One bot's figures on one level. leftWhenWon takes in only won games, so its count may be 0 while
// the others are not.
struct BotFigures {
  WinRate win;
  Spread stars, score, left, leftWhenWon;
  std::map<int, long> starCounts;
  BestRuns best;
};

// `timed` chooses which counter is read as what is left, seconds or moves. The results must be
// free of failed games; Run sees to that before it calls.
BotFigures Sum(const std::vector<GameResult>& results, bool timed) {
  BotFigures f;
  long wins = 0;
  for (const GameResult& r : results) {
    const int left = timed ? r.timeLeft : r.movesLeft;
    wins += r.winner;
    f.stars.Add(r.stars);
    f.score.Add(r.score);
    f.left.Add(left);
    // Wins with 5 and 3 left and a loss with 0 left give a mean of 2.7 over all games but 4 over
    // the won ones.
    if (r.winner) f.leftWhenWon.Add(left);
    ++f.starCounts[r.stars];
  }
  f.win = Wilson(wins, static_cast<long>(results.size()));
  f.best = BestFivePercent(results);
  return f;
}

// `search` adds the best-games figure, and `timed` says whether that is in seconds or moves. It
// must be the same value that Sum was given, or the units would be mixed.
nlohmann::ordered_json ToJson(const BotFigures& f, bool search, bool timed) {
  nlohmann::ordered_json j;
  j["wins"] = f.win.wins;
  j["winRate"] = f.win.rate;
  j["winRate95"] = {f.win.low, f.win.high};
  j["meanStars"] = f.stars.Mean();
  nlohmann::ordered_json counts = nlohmann::ordered_json::object();
  for (auto& [s, n] : f.starCounts) counts[std::to_string(s)] = n;
  j["stars"] = counts;
  j["meanScore"] = f.score.Mean();
  j["meanLeft"] = f.left.Mean();
  // Without a win there is no mean: null keeps that apart from a bot that won with 0 left.
  j["meanLeftWhenWon"] = f.leftWhenWon.n ? nlohmann::ordered_json(f.leftWhenWon.Mean()) : nlohmann::ordered_json();
  if (search) j["bestFivePercentLeft"] = timed ? f.best.bestTime : f.best.bestMoves;
  return j;
}

// Turns a fraction into a percentage with one decimal, 0.4567 into "45.7". The callers add the %
// sign.
std::string Percent(double v) {
  char b[16];
  std::snprintf(b, sizeof b, "%.1f", 100 * v);
  return b;
}

// One bot's column in a table row. A bot that won no game shows "-" for what was left.
std::string Cell(const BotFigures& f, const LevelInfo& info, bool search) {
  char b[128];
  char left[24] = "-", best[24] = "";
  const char* unit = info.counter == "time" ? "s" : "mv";
  if (f.leftWhenWon.n) std::snprintf(left, sizeof left, "%.1f %s", f.leftWhenWon.Mean(), unit);
  if (search)
    std::snprintf(best, sizeof best, "  %5.1f %s", info.counter == "time" ? f.best.bestTime : f.best.bestMoves, unit);
  // With values that fit their fields the part before the last %s is 38 characters wide: 21 for
  // the rate and its interval, 2 + 4 for the stars, 2 + 9 for what was left. The padding in Run's
  // `row` uses that 38, so the two must change together.
  std::snprintf(b, sizeof b, "%5s %% (%5s-%5s)  %4.2f  %9s%s", Percent(f.win.rate).c_str(), Percent(f.win.low).c_str(),
                Percent(f.win.high).c_str(), f.stars.Mean(), left, best);
  return b;
}

// The thinking times at which a timed level's search-bot win rate is shown.
constexpr double kSweep[] = {0.5, 1, 2};

// Works in stages: read the options and the list, load every chosen level, play all the games,
// print the table, judge the curve, write the JSON. Bad options or files end it before the first
// game, and a failed game ends it before the table. Curve misses are printed in any case but
// change the exit status only with --check-curve.
int Run(const Args& args, std::ostream& out, std::ostream& err) {
  cli::CommandLine cli("match3-sim campaign", kDescription, kNotes);
  BotRunOptions given;
  std::set<long> only;
  bool checkCurve = false;
  AddLevel(cli, given.run, "[CAMPAIGN]");
  AddBotRunOptions(cli, given,
                   {{"random", "greedy", "search", "both", "all"}, "all",
                    "random, greedy, search, both (random and greedy) or all (default all)",
                    "games per level and bot (default 100; 2401 with --check-curve)",
                    "seed of the first game of each level (default 1)",
                    "the folder the list's files are relative to (default: the "
                    "nearest folder named \"levels\" that holds the list)"});
  cli.Value("--only", "LIST", "only these levels, by number from 1: \"3\", \"1,4\", \"5-8\"",
            "--only takes level numbers from 1, such as 3 or 1,4 or 5-8",
            [&only](const std::string& v) { return ParseOnly(v, only); });
  cli.Flag("--check-curve", "fail (exit 4) when a level misses its designed win rate", checkCurve);
  // Searched for by hand because the default must stand before Parse runs, so that a given --plays
  // can still replace it. Near a rate of 50 %, 100 games leave a margin of about 1.96 * 0.05, or
  // 10 points, wider than the 5 points the curve allows; 2401 games leave about 2.
  given.plays = std::find(args.begin(), args.end(), "--check-curve") != args.end() ? 2401 : 100;
  if (auto status = cli.Parse(args, out, err)) return *status;
  auto Fail = [&](const std::string& message) { return cli.Fail(err, message); };
  if (auto problem = CheckOneLevel(given.run, "give one campaign list")) return Fail(*problem + " (see match3-sim campaign --help)");
  if (auto problem = CheckJobs(given)) return Fail(*problem);
  const std::string& p = given.policy;
  const bool playRandom = p == "random" || p == "both" || p == "all", playGreedy = p == "greedy" || p == "both" || p == "all",
             playSearch = p == "search" || p == "all";
  // Targets are compared with the search bot's rate only. Without that bot every level would be
  // passed over and the check would succeed with nothing measured.
  if (checkCurve && !playSearch) return Fail("--check-curve measures the search bot: give --policy search or all");
  const BotOptions options = given.Bot();
  const RunOptions& run = given.run;
  const long plays = given.plays, jobs = given.jobs;
  const std::optional<std::string>& jsonFile = given.json;
  const std::string listFile = run.level().value_or("levels/campaign/campaign.json");

  Result<CampaignFile> read =
      ReadCampaignList(listFile, run.levelsDir ? std::filesystem::path(*run.levelsDir) : std::filesystem::path());
  if (!read) return Fail(read.error());
  const CampaignFile list = *std::move(read);
  // A negative target means that the level has none. A single target anywhere in the list, even on
  // a level that --only leaves out, switches the whole curve check to targets.
  bool targets = false;
  for (const CampaignEntry& e : list.levels) targets |= e.target >= 0;
  if (checkCurve && !targets) return Fail(listFile + ": the list sets no level's \"target\": there is no curve to check");
  std::string error;
  // The set may be empty, which means all levels. In a list of 10 levels, 12 is refused.
  for (long n : only)
    if (n > static_cast<long>(list.levels.size()))
      return Fail("--only: the campaign has " + std::to_string(list.levels.size()) + " levels, not " +
                           std::to_string(n));

  // Load every chosen level first: a level that does not load stops the run
  // before any game is played.
  LevelFiles levels(GameTypes());
  // These three run in parallel and share the index k, as do the figures below. chosen[k] is the
  // place in the list, from 0: --only 3,5 gives chosen = {2, 4}, so k = 1 is level 5.
  std::vector<size_t> chosen;
  std::vector<LevelFile> files;
  std::vector<LevelInfo> infos;
  for (size_t i = 0; i < list.levels.size(); ++i) {
    if (!only.empty() && !only.count(static_cast<long>(i + 1))) continue;
    const std::string where = listFile + ": levels[" + std::to_string(i) + "]: ";
    const std::filesystem::path path = list.levelsDir / list.levels[i].file;
    const Result<LevelFile> found = levels.Find(path.string(), list.levelsDir);
    if (!found) return Fail(where + found.error());
    const LevelFile& file = *found;
    // Started only to look at the level's goal and board, and gone at the end of this turn of the
    // loop. The games get sessions of their own.
    Session probe(file, SessionOptions{});
    if (auto started = probe.Start(); !started) return Fail(where + started.error());
    LevelInfo info;
    info.name = probe.engine().scenes().active();
    if (LevelGoal* goal = probe.engine().world().FindObjectOfType<LevelGoal>()) {
      // The kind comes from the goal's class and the counter from its setting, so the two are told
      // apart: a collected goal may count seconds. A goal of neither class is called scored.
      info.kind = dynamic_cast<LevelGoalCollected*>(goal) ? "collected"
                  : dynamic_cast<LevelGoalTimed*>(goal)   ? "timed"
                                                          : "scored";
      info.counter = goal->levelCounter == LevelCounter::Timer ? "time" : "moves";
      // Nothing has been played in the probe, so what is left now is taken as the level's limit.
      info.limit = goal->levelCounter == LevelCounter::Timer ? goal->timeLeft : goal->movesLeft;
      info.scoreGoals = goal->scoreGoals;
    } else {
      return Fail(where + ShownName(list.levels[i].file) + ": the level has no level goal");
    }
    // Without a board both sizes stay 0 and the table shows 0x0.
    if (Board* b = probe.board()) {
      info.width = b->width;
      info.height = b->height;
    }
    chosen.push_back(i);
    files.push_back(file);
    infos.push_back(info);
  }

  // What is played: each bot at the given think time, and the search bot on
  // a timed level also at the sweep's other times.
  struct Job {
    // Index into chosen, files and infos, not the level's number.
    size_t k;
    Policy policy;
    double think;
  };
  std::vector<Job> work;
  for (size_t k = 0; k < chosen.size(); ++k) {
    if (playRandom) work.push_back({k, Policy::Random, options.think});
    if (playGreedy) work.push_back({k, Policy::Greedy, options.think});
    if (playSearch) {
      work.push_back({k, Policy::Search, options.think});
      // At a think time of 1 a timed level gets jobs for 1, 0.5 and 2 s; at 3 it gets four. The
      // sweep's numbers are exact in binary, so comparing them with != is sound.
      if (infos[k].counter == "time")
        for (double t : kSweep)
          if (t != options.think) work.push_back({k, Policy::Search, t});
    }
  }
  // 10 levels without a clock, three bots and 100 plays make 30 jobs and 3000 games.
  const long total = static_cast<long>(work.size()) * plays;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  Progress progress(err, "campaign", total);
  // Games finished in earlier jobs. PlayGames counts from 0 for each job, so the progress line
  // needs this added.
  long base = 0;

  // An empty entry means that the bot was not played on that level, which the table, the curve
  // check and the JSON each test for.
  std::vector<std::optional<BotFigures>> randomFigures(chosen.size()), greedyFigures(chosen.size()),
      searchFigures(chosen.size());
  // Ordered by think time, so the rates are listed from the shortest to the longest.
  std::vector<std::map<double, WinRate>> sweeps(chosen.size());
  for (const Job& job : work) {
    const size_t k = job.k;
    // Only the policy and the think time change. The seed stays, so every bot meets the same seeds
    // on every level.
    BotOptions o = options;
    o.policy = job.policy;
    o.think = job.think;
    std::vector<GameResult> results;
    // False means that no thread could start. A game that broke an invariant comes back among the
    // results instead, hence the loop below.
    if (!PlayGames(files[k], o, plays, jobs, [&](long done) { progress.Update(base + done, elapsed()); }, results, error))
      return Fail(error);
    base += plays;
    for (const GameResult& r : results)
      if (r.failure) {
        // Names the level by its number in the whole list, with the bot and the seed, which is
        // what it takes to play the same game again.
        err << "match3-sim campaign: level " << chosen[k] + 1 << " (" << list.levels[chosen[k]].file << "), "
            << PolicyName(job.policy) << " bot, game with seed " << r.seed << ": " << *r.failure << "\n";
        return kExitInvariant;
      }
    const BotFigures f = Sum(results, infos[k].counter == "time");
    // The given think time is entered here too, so the clock line shows it beside the sweep's
    // times.
    if (job.policy == Policy::Search && infos[k].counter == "time") sweeps[k][job.think] = f.win;
    // A job from the sweep ends here. Going on would overwrite the figures measured at the given
    // think time.
    if (job.think != options.think) continue;
    (job.policy == Policy::Random ? randomFigures : job.policy == Policy::Greedy ? greedyFigures : searchFigures)[k] = f;
  }
  // Taken before anything is printed, so it covers the playing and not the loading or the output.
  const double wall = elapsed();

  // The table.
  char line[320];
  // The last seed is seed + plays - 1: 100 games from seed 1 end at 100.
  out << listFile << ": " << chosen.size() << " levels, " << plays << " games per level and bot, think "
      << options.think << " s, seeds " << options.seed << " to " << options.seed + static_cast<uint64_t>(plays) - 1
      << "\n";
  // A column per bot played.
  auto row = [&](const std::string& head, const std::string& r, const std::string& g, const std::string& sr) {
    std::string text = head;
    // Pads to the width of a Cell, so that the next bot's column starts in the same place. The
    // size is tested first because it is unsigned: 38 minus a longer text would wrap round to a
    // huge count.
    if (playRandom) text += "  " + r + std::string(r.size() < 38 ? 38 - r.size() : 0, ' ');
    if (playGreedy) text += "  " + g + std::string(g.size() < 38 ? 38 - g.size() : 0, ' ');
    if (playSearch) text += "  " + sr;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + "\n";
  };
  std::snprintf(line, sizeof line, "%3s  %-20s %-9s %-5s %-6s %6s", "#", "level", "goal", "board", "limit", "target");
  out << row(line, "random: wins (95 %)       stars  left won", "greedy: wins (95 %)       stars  left won",
             "search: wins (95 %)       stars  left won  best 5%");
  for (size_t k = 0; k < chosen.size(); ++k) {
    const LevelInfo& info = infos[k];
    const std::string board = std::to_string(info.width) + "x" + std::to_string(info.height);
    const std::string limit = std::to_string(info.limit) + (info.counter == "time" ? " s" : " mv");
    const double target = list.levels[chosen[k]].target;
    const std::string targetText = target >= 0 ? Percent(target) + " %" : "-";
    // The widths repeat those of the heading above. A name longer than 20 is cut, so the columns
    // after it stay in place.
    std::snprintf(line, sizeof line, "%3zu  %-20.20s %-9s %-5s %-6s %6s", chosen[k] + 1, info.name.c_str(),
                  info.kind.c_str(), board.c_str(), limit.c_str(), targetText.c_str());
    // An unplayed bot passes an empty text, and `row` leaves its column out altogether.
    out << row(line, randomFigures[k] ? Cell(*randomFigures[k], info, false) : "",
               greedyFigures[k] ? Cell(*greedyFigures[k], info, false) : "",
               searchFigures[k] ? Cell(*searchFigures[k], info, true) : "");
    // Filled only for timed levels that the search bot played.
    if (!sweeps[k].empty()) {
      out << "     search bot on the clock:";
      for (const auto& [think, w] : sweeps[k])
        out << "  think " << think << " s " << Percent(w.rate) << " % (" << Percent(w.low) << "-" << Percent(w.high)
            << ")";
      out << "\n";
    }
  }

  // Where the campaign misses its designed curve, by the measured rates.
  const size_t count = list.levels.size();
  std::vector<std::string> misses;
  for (size_t k = 0; k < chosen.size(); ++k) {
    const size_t n = chosen[k] + 1;
    const std::string name = "level " + std::to_string(n) + ": ";
    if (targets) {
      // A level without a target is not designed yet: nothing to miss.
      const double target = list.levels[chosen[k]].target;
      if (!searchFigures[k] || target < 0) continue;
      const double rate = searchFigures[k]->win.rate;
      // The small extra absorbs rounding: 0.65 - 0.6 comes out slightly above 0.05 in binary, yet
      // a miss of exactly 5 points is allowed.
      if (std::abs(rate - target) > 0.05 + 1e-9)
        misses.push_back(name + "search wins " + Percent(rate) + " %, more than 5 points from its target " +
                         Percent(target) + " %");
      // A campaign in chapters also keeps its shape: an easy start, a hard
      // end to each chapter, nothing a player gives up on.
      if (list.chapters.empty()) continue;
      // ChapterOf takes an index from 0 while n counts from 1, so ChapterOf(n) asks about the next
      // level and ChapterOf(n - 1) about this one. If the first chapter has 10 levels and another
      // follows, n = 10 compares indexes 10 and 9 and finds the change.
      const bool chapterEnd = list.ChapterOf(static_cast<int>(n)) != list.ChapterOf(static_cast<int>(n) - 1);
      // The first three of the whole campaign, not of each chapter.
      if (n <= 3 && rate < 0.95) misses.push_back(name + "search wins " + Percent(rate) + " %, under 95 %");
      if (chapterEnd && rate > 0.45)
        misses.push_back(name + "search wins " + Percent(rate) + " %, over 45 % at the end of a chapter");
      // The rules add up: a rate of 0.15 against a target of 0.3 gives a line for the target and
      // one for this.
      if (rate < 0.2) misses.push_back(name + "search wins " + Percent(rate) + " %, under 20 %");
      // Keeps the rules for the random and greedy bots below to lists without targets.
      continue;
    }
    if (randomFigures[k] && n <= 3 && randomFigures[k]->win.rate < 0.8)
      misses.push_back(name + "random wins " + Percent(randomFigures[k]->win.rate) + " %, under 80 %");
    // With 20 levels this holds for n = 16 to 20. `count` is the length of the whole list, so
    // --only does not shift which levels are last. Written as a sum because count - 5 would wrap
    // round in a list of fewer than five.
    if (greedyFigures[k] && n + 5 > count && greedyFigures[k]->win.rate > 0.6)
      misses.push_back(name + "greedy wins " + Percent(greedyFigures[k]->win.rate) + " %, over 60 %");
    if (greedyFigures[k] && greedyFigures[k]->win.rate < 0.05)
      misses.push_back(name + "greedy wins " + Percent(greedyFigures[k]->win.rate) + " %, under 5 %");
  }
  if (misses.empty()) {
    out << "curve: every measured level is where the designed curve wants it\n";
  } else {
    for (const std::string& m : misses) out << "curve: " << m << "\n";
  }
  std::snprintf(line, sizeof line, "%.1f", wall);
  out << "time: " << line << " s\n";

  if (jsonFile) {
    nlohmann::ordered_json j;
    j["campaign"] = listFile;
    j["title"] = list.title;
    j["plays"] = plays;
    j["seed"] = options.seed;
    j["think"] = options.think;
    if (playSearch) {
      j["candidates"] = options.candidates;
      j["rollouts"] = options.rollouts;
      j["horizon"] = options.horizon;
    }
    // The length of the whole list; "levels" below holds only the chosen ones.
    j["levelCount"] = count;
    // Set to an array first, so that a campaign without chapters writes [] and not null.
    j["chapters"] = nlohmann::ordered_json::array();
    for (const CampaignChapter& c : list.chapters) j["chapters"].push_back({{"title", c.title}, {"levels", c.levels}});
    j["levels"] = nlohmann::ordered_json::array();
    for (size_t k = 0; k < chosen.size(); ++k) {
      const LevelInfo& info = infos[k];
      const bool timed = info.counter == "time";
      nlohmann::ordered_json l;
      l["number"] = chosen[k] + 1;
      l["file"] = list.levels[chosen[k]].file;
      l["name"] = info.name;
      l["goalLine"] = list.levels[chosen[k]].goal;
      l["kind"] = info.kind;
      l["counter"] = info.counter;
      l["limit"] = info.limit;
      l["width"] = info.width;
      l["height"] = info.height;
      l["scoreGoals"] = info.scoreGoals;
      // The key is left out for a level without a target, so a reader never sees the negative
      // marker.
      if (list.levels[chosen[k]].target >= 0) l["target"] = list.levels[chosen[k]].target;
      // Counted from 1 in the JSON, like the level number.
      if (!list.chapters.empty()) l["chapter"] = list.ChapterOf(static_cast<int>(chosen[k])) + 1;
      // A bot that was not played has no key at all, which differs from one that won nothing.
      if (randomFigures[k]) l["random"] = ToJson(*randomFigures[k], false, timed);
      if (greedyFigures[k]) l["greedy"] = ToJson(*greedyFigures[k], false, timed);
      if (searchFigures[k]) l["search"] = ToJson(*searchFigures[k], true, timed);
      if (!sweeps[k].empty()) {
        l["searchByThink"] = nlohmann::ordered_json::array();
        for (const auto& [think, w] : sweeps[k])
          l["searchByThink"].push_back({{"think", think}, {"winRate", w.rate}, {"winRate95", {w.low, w.high}}});
      }
      j["levels"].push_back(l);
    }
    j["curveMisses"] = misses;
    j["wallSeconds"] = wall;
    if (!WriteJson(j, *jsonFile, out)) return Fail("cannot write " + *jsonFile);
  }
  // Comes last, so that a missed curve still leaves the full table and the JSON behind.
  if (checkCurve && !misses.empty()) return kExitCurve;
  return kExitOk;
}

}  // namespace

// Ties the command's name and its one-line help to Run, which stays private to this file.
Command CampaignCommand() {
  return {"campaign", "Play every campaign level with each bot and measure the difficulty curve.", Run};
}

}  // namespace m3::sim
