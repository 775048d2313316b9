// match3-sim campaign: every level of the campaign played by the random and
// the greedy bot, so that the difficulty curve is measured, not guessed.
#include <chrono>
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

const char* kDescription =
    "Plays every level of a campaign list (default levels/campaign/campaign.json)\n"
    "N times with the random bot and N times with the greedy bot, as the bot\n"
    "command does (game i with seed S+i), and prints one row per level: its name,\n"
    "goal kind, board and limit, and for each bot the win rate with its 95 %\n"
    "interval, the mean stars, and the mean moves or seconds left in the games\n"
    "it won. Then it says where the campaign misses its designed curve: the first\n"
    "three levels won by the random bot at least 80 % of the time, the last five\n"
    "by the greedy bot at most 60 %, and every level by the greedy bot at least 5 %.\n";
const char* kNotes =
    "Progress goes to standard error.\n\n"
    "Exit status: 0 done, 2 bad arguments or files (a level that does not load is\n"
    "named), 3 a check failed or a game did not end (the level, seed and board are\n"
    "printed).\n";

// "1,3,5-7" -> {1, 3, 5, 6, 7}.
bool ParseOnly(const std::string& text, std::set<long>& out) {
  constexpr long kMost = std::numeric_limits<long>::max();
  std::stringstream s(text);
  std::string part;
  while (std::getline(s, part, ',')) {
    const size_t dash = part.find('-');
    long from = 0, to = 0;
    if (dash == std::string::npos) {
      if (!cli::ParseWhole(part, 0, kMost, from)) return false;
      to = from;
    } else if (!cli::ParseWhole(part.substr(0, dash), 0, kMost, from) ||
               !cli::ParseWhole(part.substr(dash + 1), 0, kMost, to)) {
      return false;
    }
    if (from < 1 || to < from) return false;
    for (long i = from; i <= to; ++i) out.insert(i);
  }
  return !out.empty();
}

struct LevelInfo {
  std::string name, kind, counter;  // kind: scored, timed, collected; counter: moves, time.
  int width = 0, height = 0, limit = 0;
  std::vector<int> scoreGoals;
};

struct BotFigures {
  WinRate win;
  Spread stars, score, left, leftWhenWon;
  std::map<int, long> starCounts;
};

BotFigures Sum(const std::vector<GameResult>& results, bool timed) {
  BotFigures f;
  long wins = 0;
  for (const GameResult& r : results) {
    const int left = timed ? r.timeLeft : r.movesLeft;
    wins += r.winner;
    f.stars.Add(r.stars);
    f.score.Add(r.score);
    f.left.Add(left);
    if (r.winner) f.leftWhenWon.Add(left);
    ++f.starCounts[r.stars];
  }
  f.win = Wilson(wins, static_cast<long>(results.size()));
  return f;
}

nlohmann::ordered_json ToJson(const BotFigures& f) {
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
  j["meanLeftWhenWon"] = f.leftWhenWon.n ? nlohmann::ordered_json(f.leftWhenWon.Mean()) : nlohmann::ordered_json();
  return j;
}

std::string Percent(double v) {
  char b[16];
  std::snprintf(b, sizeof b, "%.1f", 100 * v);
  return b;
}

std::string Cell(const BotFigures& f, const LevelInfo& info) {
  char b[96];
  char left[24] = "-";
  if (f.leftWhenWon.n) std::snprintf(left, sizeof left, "%.1f %s", f.leftWhenWon.Mean(), info.counter == "time" ? "s" : "mv");
  std::snprintf(b, sizeof b, "%5s %% (%5s-%5s)  %4.2f  %9s", Percent(f.win.rate).c_str(), Percent(f.win.low).c_str(),
                Percent(f.win.high).c_str(), f.stars.Mean(), left);
  return b;
}

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  cli::CommandLine cli("match3-sim campaign", kDescription, kNotes);
  BotRunOptions given;
  std::set<long> only;
  AddLevel(cli, given.run, "[CAMPAIGN]");
  AddBotRunOptions(cli, given,
                   {{"random", "greedy", "both"}, "both", "random, greedy or both (default both)",
                    "games per level and bot (default 100)", "seed of the first game of each level (default 1)",
                    "the folder the list's files are relative to (default: the "
                    "nearest folder named \"levels\" that holds the list)"});
  cli.Value("--only", "LIST", "only these levels, by number from 1: \"3\", \"1,4\", \"5-8\"",
            "--only takes level numbers from 1, such as 3 or 1,4 or 5-8",
            [&only](const std::string& v) { return ParseOnly(v, only); });
  if (auto status = cli.Parse(args, out, err)) return *status;
  auto Fail = [&](const std::string& message) { return cli.Fail(err, message); };
  if (auto problem = CheckOneLevel(given.run, "give one campaign list")) return Fail(*problem + " (see match3-sim campaign --help)");
  if (auto problem = CheckJobs(given)) return Fail(*problem);
  const bool playRandom = given.policy != "greedy", playGreedy = given.policy != "random";
  const BotOptions options = given.Bot();
  const RunOptions& run = given.run;
  const long plays = given.plays, jobs = given.jobs;
  const std::optional<std::string>& jsonFile = given.json;
  const std::string listFile = run.level().value_or("levels/campaign/campaign.json");

  Result<CampaignFile> read =
      ReadCampaignList(listFile, run.levelsDir ? std::filesystem::path(*run.levelsDir) : std::filesystem::path());
  if (!read) return Fail(read.error());
  const CampaignFile list = *std::move(read);
  std::string error;
  for (long n : only)
    if (n > static_cast<long>(list.levels.size()))
      return Fail("--only: the campaign has " + std::to_string(list.levels.size()) + " levels, not " +
                           std::to_string(n));

  // Load every chosen level first: a level that does not load stops the run
  // before any game is played.
  LevelFiles levels(GameTypes());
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
    Session probe(file, SessionOptions{});
    if (auto started = probe.Start(); !started) return Fail(where + started.error());
    LevelInfo info;
    info.name = probe.engine().activeSceneName();
    if (LevelGoal* goal = probe.engine().FindObjectOfType<LevelGoal>()) {
      info.kind = dynamic_cast<LevelGoalCollected*>(goal) ? "collected"
                  : dynamic_cast<LevelGoalTimed*>(goal)   ? "timed"
                                                          : "scored";
      info.counter = goal->levelCounter == LevelCounter::Timer ? "time" : "moves";
      info.limit = goal->levelCounter == LevelCounter::Timer ? goal->timeLeft : goal->movesLeft;
      info.scoreGoals = goal->scoreGoals;
    } else {
      return Fail(where + ShownName(list.levels[i].file) + ": the level has no level goal");
    }
    if (Board* b = probe.board()) {
      info.width = b->width;
      info.height = b->height;
    }
    chosen.push_back(i);
    files.push_back(file);
    infos.push_back(info);
  }

  const long policies = (playRandom ? 1 : 0) + (playGreedy ? 1 : 0);
  const long total = static_cast<long>(chosen.size()) * policies * plays;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  Progress progress(err, "campaign", total);
  long base = 0;

  std::vector<std::optional<BotFigures>> randomFigures(chosen.size()), greedyFigures(chosen.size());
  for (size_t k = 0; k < chosen.size(); ++k) {
    for (Policy policy : {Policy::Random, Policy::Greedy}) {
      if ((policy == Policy::Random && !playRandom) || (policy == Policy::Greedy && !playGreedy)) continue;
      BotOptions o = options;
      o.policy = policy;
      std::vector<GameResult> results;
      if (!PlayGames(files[k], o, plays, jobs, [&](long done) { progress.Update(base + done, elapsed()); }, results,
                     error))
        return Fail(error);
      base += plays;
      for (const GameResult& r : results)
        if (r.failure) {
          err << "match3-sim campaign: level " << chosen[k] + 1 << " (" << list.levels[chosen[k]].file << "), "
              << (policy == Policy::Random ? "random" : "greedy") << " bot, game with seed " << r.seed << ": "
              << *r.failure << "\n";
          return kExitInvariant;
        }
      (policy == Policy::Random ? randomFigures : greedyFigures)[k] = Sum(results, infos[k].counter == "time");
    }
  }
  const double wall = elapsed();

  // The table.
  char line[256];
  out << listFile << ": " << chosen.size() << " levels, " << plays << " games per level and bot, think "
      << options.think << " s, seeds " << options.seed << " to " << options.seed + static_cast<uint64_t>(plays) - 1
      << "\n";
  std::snprintf(line, sizeof line, "%3s  %-20s %-9s %-5s %-6s  %-38s  %-38s\n", "#", "level", "goal", "board", "limit",
                playRandom ? "random: wins (95 %)       stars  left won" : "", playGreedy ? "greedy: wins (95 %)       stars  left won" : "");
  out << line;
  for (size_t k = 0; k < chosen.size(); ++k) {
    const LevelInfo& info = infos[k];
    const std::string board = std::to_string(info.width) + "x" + std::to_string(info.height);
    const std::string limit = std::to_string(info.limit) + (info.counter == "time" ? " s" : " mv");
    std::snprintf(line, sizeof line, "%3zu  %-20.20s %-9s %-5s %-6s  %-38s  %-38s\n", chosen[k] + 1, info.name.c_str(),
                  info.kind.c_str(), board.c_str(), limit.c_str(),
                  randomFigures[k] ? Cell(*randomFigures[k], info).c_str() : "",
                  greedyFigures[k] ? Cell(*greedyFigures[k], info).c_str() : "");
    out << line;
  }

  // Where the campaign misses its designed curve, by the measured rates.
  const size_t count = list.levels.size();
  std::vector<std::string> misses;
  for (size_t k = 0; k < chosen.size(); ++k) {
    const size_t n = chosen[k] + 1;
    if (randomFigures[k] && n <= 3 && randomFigures[k]->win.rate < 0.8)
      misses.push_back("level " + std::to_string(n) + ": random wins " + Percent(randomFigures[k]->win.rate) +
                       " %, under 80 %");
    if (greedyFigures[k] && n + 5 > count && greedyFigures[k]->win.rate > 0.6)
      misses.push_back("level " + std::to_string(n) + ": greedy wins " + Percent(greedyFigures[k]->win.rate) +
                       " %, over 60 %");
    if (greedyFigures[k] && greedyFigures[k]->win.rate < 0.05)
      misses.push_back("level " + std::to_string(n) + ": greedy wins " + Percent(greedyFigures[k]->win.rate) +
                       " %, under 5 %");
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
    j["levelCount"] = count;
    j["levels"] = nlohmann::ordered_json::array();
    for (size_t k = 0; k < chosen.size(); ++k) {
      const LevelInfo& info = infos[k];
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
      if (randomFigures[k]) l["random"] = ToJson(*randomFigures[k]);
      if (greedyFigures[k]) l["greedy"] = ToJson(*greedyFigures[k]);
      j["levels"].push_back(l);
    }
    j["curveMisses"] = misses;
    j["wallSeconds"] = wall;
    if (!WriteJson(j, *jsonFile, out)) return Fail("cannot write " + *jsonFile);
  }
  return kExitOk;
}

}  // namespace

Command CampaignCommand() {
  return {"campaign", "Play every campaign level with both bots and measure the difficulty curve.", Run};
}

}  // namespace m3::sim
