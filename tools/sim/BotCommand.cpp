#include <sys/wait.h>
#include <unistd.h>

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

#include "game/Types.h"
#include "tools/sim/Bot.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Options.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"

namespace m3::sim {

namespace {

const char* kHelp =
    "Usage: match3-sim bot LEVEL [--plays N] [--seed S] [--policy random|greedy]\n"
    "                            [--think SECONDS] [--jobs J] [--json FILE] [--check]\n"
    "                            [--dt SECONDS] [--levels DIR]\n\n"
    "Plays N whole games of a level, game i with seed S+i: presses begin, and each\n"
    "time the board takes a swap waits SECONDS of game time, then makes a swap that\n"
    "makes a line or sets off a colour bomb, until the closing message.\n\n"
    "  --plays N        games to play (default 100)\n"
    "  --seed S         seed of the first game (default 1)\n"
    "  --policy P       random: any such swap; greedy: the one whose first clear\n"
    "                   scores most (default random)\n"
    "  --think SECONDS  wait before each swap (default 1; 0 swaps in the first frame\n"
    "                   that input is back)\n"
    "  --jobs J         games in J processes at once (default 1)\n"
    "  --json FILE      also write the summary as one JSON object (- for standard output)\n"
    "  --check          check the board after every resolution, as play --check does\n"
    "  --dt SECONDS     game time of one frame (default 1/60)\n\n"
    "Progress goes to standard error. The summary gives the win rate with its 95 %\n"
    "confidence interval, the stars, and the mean and spread of score, moves used\n"
    "and game time, and how many game seconds ran per wall second.\n\n"
    "Exit status: 0 done, 2 bad arguments or files, 3 a check failed or a game\n"
    "did not end (the board and the seed are printed).\n";

int Fail(std::ostream& err, const std::string& message) {
  err << "match3-sim bot: " << message << "\n";
  return kExitBadInput;
}

nlohmann::json ToJson(const GameResult& r) {
  nlohmann::json j{{"seed", r.seed}, {"winner", r.winner}, {"score", r.score}, {"stars", r.stars},
                   {"movesUsed", r.movesUsed}, {"gameTime", r.gameTime}};
  if (r.failure) j["failure"] = *r.failure;
  return j;
}

GameResult FromJson(const nlohmann::json& j) {
  GameResult r;
  r.seed = j.at("seed").get<uint64_t>();
  r.winner = j.at("winner").get<bool>();
  r.score = j.at("score").get<int>();
  r.stars = j.at("stars").get<int>();
  r.movesUsed = j.at("movesUsed").get<int>();
  r.gameTime = j.at("gameTime").get<double>();
  if (j.contains("failure")) r.failure = j["failure"].get<std::string>();
  return r;
}

struct Spread {
  double sum = 0, sumSq = 0;
  long n = 0;
  void Add(double v) {
    sum += v;
    sumSq += v * v;
    ++n;
  }
  double Mean() const { return n ? sum / static_cast<double>(n) : 0; }
  double Deviation() const {
    if (n < 2) return 0;
    const double m = Mean();
    return std::sqrt(std::max(0.0, (sumSq - static_cast<double>(n) * m * m) / static_cast<double>(n - 1)));
  }
};

class Progress {
 public:
  Progress(std::ostream& err, long total) : err_(err), total_(total), tty_(isatty(STDERR_FILENO)) {}
  void Update(long done, double elapsed) {
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
    if (tty_) {
      const int width = 30;
      const int filled = total_ ? static_cast<int>(width * done / total_) : width;
      err_ << "\r[" << std::string(static_cast<size_t>(filled), '#') << std::string(static_cast<size_t>(width - filled), '.')
           << "] " << done << "/" << total_ << " games  " << std::fixed << std::setprecision(1) << rate
           << " games/s  " << std::setprecision(0) << left << " s left   " << std::flush;
      if (done == total_) err_ << "\n";
    } else if (done == total_ || elapsed - lastLine_ >= 5) {
      lastLine_ = elapsed;
      err_ << "bot: " << done << "/" << total_ << " games, " << std::fixed << std::setprecision(1) << rate
           << " games/s, " << std::setprecision(0) << left << " s left\n";
    }
    err_.unsetf(std::ios::floatfield);
  }

 private:
  std::ostream& err_;
  long total_;
  bool tty_;
  double lastLine_ = 0;
};

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  RunOptions run;
  std::optional<std::string> jsonFile;
  long plays = 100, jobs = 1;
  BotOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    if (ReadRunOption(args, i, run, error)) {
      if (!error.empty()) return Fail(err, error + " (see match3-sim bot --help)");
      continue;
    }
    const std::string& a = args[i];
    std::string v;
    if (a == "--plays") {
      if (!OptionValue(args, i, v) || !ParseCount(v, plays) || plays < 1) return Fail(err, "--plays takes a count of 1 or more");
    } else if (a == "--policy") {
      if (!OptionValue(args, i, v) || (v != "random" && v != "greedy")) return Fail(err, "--policy is random or greedy");
      options.policy = v == "random" ? Policy::Random : Policy::Greedy;
    } else if (a == "--think") {
      if (!OptionValue(args, i, v) || !ParseSeconds(v, options.think)) return Fail(err, "--think takes seconds of 0 or more");
    } else if (a == "--jobs") {
      if (!OptionValue(args, i, v) || !ParseCount(v, jobs) || jobs < 1 || jobs > 256) return Fail(err, "--jobs takes 1 to 256");
    } else if (a == "--json") {
      if (!OptionValue(args, i, v)) return Fail(err, "--json needs a file or -");
      jsonFile = v;
    } else {
      return Fail(err, "unknown option \"" + a + "\" (see match3-sim bot --help)");
    }
  }
  if (!run.level) return Fail(err, "give a level file (see match3-sim bot --help)");
#ifdef __EMSCRIPTEN__
  // The browser and node builds have neither processes nor threads to share the games out.
  if (jobs > 1) return Fail(err, "--jobs above 1 is not available in this build; use --jobs 1");
#endif
  options.seed = run.seed;
  options.dt = run.dt;
  options.check = run.check;
  const std::string& level = *run.level;

  LevelFiles levels(GameTypes());
  LevelFile file;
  std::string error;
  if (!levels.Find(level, run.levelsDir ? std::optional<std::filesystem::path>(*run.levelsDir) : std::nullopt, file,
                   error))
    return Fail(err, error);
  {
    // Fail early, with the loader's message, when the level does not load.
    Session probe(file, SessionOptions{});
    if (!probe.Start(error)) return Fail(err, error);
  }

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  std::vector<GameResult> results;
  Progress progress(err, plays);

  if (jobs == 1) {
    for (long i = 0; i < plays; ++i) {
      results.push_back(PlayGame(file, options, options.seed + static_cast<uint64_t>(i)));
      progress.Update(i + 1, elapsed());
      if (results.back().failure) break;
    }
  } else {
    // Each child plays every jobs-th game and sends one JSON line per game.
    struct Child {
      pid_t pid;
      FILE* in;
    };
    std::vector<Child> children;
    for (long j = 0; j < jobs && j < plays; ++j) {
      int fds[2];
      if (pipe(fds) != 0) return Fail(err, "cannot start the game processes");
      const pid_t pid = fork();
      if (pid < 0) return Fail(err, "cannot start the game processes");
      if (pid == 0) {
        close(fds[0]);
        FILE* outPipe = fdopen(fds[1], "w");
        for (long i = j; i < plays; i += jobs) {
          const GameResult r = PlayGame(file, options, options.seed + static_cast<uint64_t>(i));
          std::fprintf(outPipe, "%s\n", ToJson(r).dump().c_str());
          std::fflush(outPipe);
          if (r.failure) break;
        }
        std::fclose(outPipe);
        _exit(0);
      }
      close(fds[1]);
      children.push_back({pid, fdopen(fds[0], "r")});
    }
    // Read the children in turn; a line per game keeps the progress moving.
    std::vector<bool> open(children.size(), true);
    size_t openCount = children.size();
    char* line = nullptr;
    size_t cap = 0;
    while (openCount) {
      for (size_t c = 0; c < children.size(); ++c) {
        if (!open[c]) continue;
        if (getline(&line, &cap, children[c].in) < 0) {
          open[c] = false;
          --openCount;
          continue;
        }
        results.push_back(FromJson(nlohmann::json::parse(line)));
        progress.Update(static_cast<long>(results.size()), elapsed());
      }
    }
    std::free(line);
    for (auto& c : children) {
      std::fclose(c.in);
      waitpid(c.pid, nullptr, 0);
    }
    std::sort(results.begin(), results.end(), [](const GameResult& a, const GameResult& b) { return a.seed < b.seed; });
  }
  const double wall = elapsed();

  for (const GameResult& r : results)
    if (r.failure) {
      err << "match3-sim bot: game with seed " << r.seed << ": " << *r.failure << "\n";
      return kExitInvariant;
    }

  const long n = static_cast<long>(results.size());
  long wins = 0;
  std::map<int, long> stars;
  Spread score, moves, time;
  double gameSeconds = 0;
  for (const GameResult& r : results) {
    wins += r.winner;
    ++stars[r.stars];
    score.Add(r.score);
    moves.Add(r.movesUsed);
    time.Add(r.gameTime);
    gameSeconds += r.gameTime;
  }
  // Wilson score interval: sound at rates near 0 or 1, unlike the normal one.
  const double p = static_cast<double>(wins) / static_cast<double>(n), z = 1.96, nn = static_cast<double>(n);
  const double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
  const double half = z * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn)) / (1 + z * z / nn);
  const double low = std::max(0.0, centre - half), high = std::min(1.0, centre + half);
  const double speed = wall > 0 ? gameSeconds / wall : 0;

  nlohmann::ordered_json summary;
  summary["level"] = level;
  summary["plays"] = n;
  summary["seed"] = options.seed;
  summary["policy"] = options.policy == Policy::Random ? "random" : "greedy";
  summary["think"] = options.think;
  summary["wins"] = wins;
  summary["winRate"] = p;
  summary["winRate95"] = {low, high};
  nlohmann::ordered_json starCounts = nlohmann::ordered_json::object();
  for (auto& [s, count] : stars) starCounts[std::to_string(s)] = count;
  summary["stars"] = starCounts;
  summary["score"] = {{"mean", score.Mean()}, {"sd", score.Deviation()}};
  summary["movesUsed"] = {{"mean", moves.Mean()}, {"sd", moves.Deviation()}};
  summary["gameTime"] = {{"mean", time.Mean()}, {"sd", time.Deviation()}};
  summary["gameSecondsPerWallSecond"] = speed;
  summary["wallSeconds"] = wall;

  out << std::fixed << std::setprecision(1);
  out << level << ": " << n << " games, " << (options.policy == Policy::Random ? "random" : "greedy")
      << " policy, think " << options.think << " s\n";
  out << "  wins       " << wins << " (" << 100 * p << " %, 95 % interval " << 100 * low << " to " << 100 * high
      << " %)\n";
  out << "  stars     ";
  for (auto& [s, count] : stars) out << " " << s << ": " << count;
  out << "\n";
  out << "  score      mean " << score.Mean() << ", sd " << score.Deviation() << "\n";
  out << "  moves used mean " << moves.Mean() << ", sd " << moves.Deviation() << "\n";
  out << "  game time  mean " << time.Mean() << " s, sd " << time.Deviation() << " s\n";
  out << "  speed      " << std::setprecision(0) << speed << " game seconds per wall second (" << std::setprecision(1)
      << wall << " s)\n";
  out.unsetf(std::ios::floatfield);

  if (jsonFile) {
    if (*jsonFile == "-") {
      out << summary.dump() << "\n";
    } else {
      std::ofstream j(*jsonFile);
      if (!j) return Fail(err, "cannot write " + *jsonFile);
      j << summary.dump(2) << "\n";
    }
  }
  return kExitOk;
}

}  // namespace

Command BotCommand() { return {"bot", "Play many games with a bot and sum up how the level plays.", kHelp, Run}; }

}  // namespace m3::sim
