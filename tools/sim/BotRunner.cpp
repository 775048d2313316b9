#include "tools/sim/BotRunner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <nlohmann/json.hpp>

namespace m3::sim {

namespace {

}  // namespace

std::string ResultLine(const GameResult& r) {
  nlohmann::json j{{"seed", r.seed},           {"winner", r.winner},     {"score", r.score},
                   {"stars", r.stars},         {"movesUsed", r.movesUsed}, {"movesLeft", r.movesLeft},
                   {"timeLeft", r.timeLeft},   {"gameTime", r.gameTime}};
  if (r.failure) j["failure"] = *r.failure;
  return j.dump();
}

bool ParseResultLine(const std::string& line, GameResult& r) {
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  try {
    r.seed = j.at("seed").get<uint64_t>();
    r.winner = j.at("winner").get<bool>();
    r.score = j.at("score").get<int>();
    r.stars = j.at("stars").get<int>();
    r.movesUsed = j.at("movesUsed").get<int>();
    r.movesLeft = j.at("movesLeft").get<int>();
    r.timeLeft = j.at("timeLeft").get<int>();
    r.gameTime = j.at("gameTime").get<double>();
    if (j.contains("failure")) r.failure = j["failure"].get<std::string>();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return true;
}

long GamesOfWorker(long worker, long workers, long plays) {
  return worker < plays ? (plays - worker + workers - 1) / workers : 0;
}

std::optional<GameResult> WorkerFault(long worker, long workers, long plays, uint64_t firstSeed, long received,
                                      bool lastFailed, int waitStatus) {
  const bool clean = WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
  const bool short_ = received < GamesOfWorker(worker, workers, plays) && !lastFailed;
  if (clean && !short_) return std::nullopt;
  std::string how = "ended without sending its result";
  if (WIFSIGNALED(waitStatus))
    how = "was killed by signal " + std::to_string(WTERMSIG(waitStatus)) + " (" + strsignal(WTERMSIG(waitStatus)) + ")";
  else if (!clean)
    how = "exited with status " + std::to_string(WEXITSTATUS(waitStatus));
  // The game it did not report; after its whole share, the last one it played.
  const long game = worker + (short_ ? received : std::max(received - 1, 0L)) * workers;
  GameResult lost;
  lost.seed = firstSeed + static_cast<uint64_t>(game);
  lost.failure = "its game process " + how + (short_ ? "" : " after this game");
  return lost;
}

bool PlayGames(const LevelFile& level, const BotOptions& options, long plays, long jobs,
               const std::function<void(long)>& done, std::vector<GameResult>& results, std::string& error) {
  results.clear();
  if (jobs <= 1) {
    for (long i = 0; i < plays; ++i) {
      results.push_back(PlayGame(level, options, options.seed + static_cast<uint64_t>(i)));
      done(i + 1);
      if (results.back().failure) break;
    }
    return true;
  }
  // Each child plays every jobs-th game and sends one JSON line per game.
  struct Child {
    pid_t pid;
    FILE* in;
  };
  std::vector<Child> children;
  for (long j = 0; j < jobs && j < plays; ++j) {
    int fds[2];
    if (pipe(fds) != 0) break;
    const pid_t pid = fork();
    if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      break;
    }
    if (pid == 0) {
      close(fds[0]);
      for (const Child& c : children) std::fclose(c.in);
      FILE* outPipe = fdopen(fds[1], "w");
      for (long i = j; i < plays; i += jobs) {
        const GameResult r = PlayGame(level, options, options.seed + static_cast<uint64_t>(i));
        std::fprintf(outPipe, "%s\n", ResultLine(r).c_str());
        std::fflush(outPipe);
        if (r.failure) break;
      }
      std::fclose(outPipe);
      _exit(0);
    }
    close(fds[1]);
    children.push_back({pid, fdopen(fds[0], "r")});
  }
  if (children.empty()) {
    error = "cannot start the game processes";
    return false;
  }
  if (static_cast<long>(children.size()) < std::min(jobs, plays)) {
    // Some workers did not start: the games they were to play are played here.
    for (long j = static_cast<long>(children.size()); j < jobs && j < plays; ++j)
      for (long i = j; i < plays; i += jobs) {
        results.push_back(PlayGame(level, options, options.seed + static_cast<uint64_t>(i)));
        done(static_cast<long>(results.size()));
        if (results.back().failure) break;
      }
  }
  // Read the children in turn; a line per game keeps the progress moving.
  std::vector<bool> open(children.size(), true), lastFailed(children.size(), false);
  std::vector<long> received(children.size(), 0);
  std::vector<GameResult> lost;
  size_t openCount = children.size();
  char* line = nullptr;
  size_t cap = 0;
  while (openCount) {
    for (size_t c = 0; c < children.size(); ++c) {
      if (!open[c]) continue;
      GameResult r;
      const ssize_t length = getline(&line, &cap, children[c].in);
      if (length < 0 || !ParseResultLine(std::string(line, static_cast<size_t>(length)), r)) {
        if (length >= 0) {
          r = GameResult{};
          r.seed = options.seed + static_cast<uint64_t>(static_cast<long>(c) + received[c] * jobs);
          r.failure = "its game process sent a result line cut short";
          lost.push_back(r);
        }
        open[c] = false;
        --openCount;
        continue;
      }
      ++received[c];
      lastFailed[c] = r.failure.has_value();
      results.push_back(std::move(r));
      done(static_cast<long>(results.size()));
    }
  }
  std::free(line);
  for (size_t c = 0; c < children.size(); ++c) {
    std::fclose(children[c].in);
    int status = 0;
    waitpid(children[c].pid, &status, 0);
    if (auto fault = WorkerFault(static_cast<long>(c), jobs, plays, options.seed, received[c], lastFailed[c], status);
        fault && lost.empty())
      lost.push_back(*fault);
  }
  // Reported first, so that the commands name the lost game.
  if (!lost.empty()) {
    results.insert(results.begin(), lost.front());
    return true;
  }
  std::sort(results.begin(), results.end(), [](const GameResult& a, const GameResult& b) { return a.seed < b.seed; });
  return true;
}

WinRate Wilson(long wins, long games) {
  WinRate w;
  w.wins = wins;
  w.games = games;
  if (games <= 0) return w;
  const double p = static_cast<double>(wins) / static_cast<double>(games), z = 1.96, n = static_cast<double>(games);
  const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  w.rate = p;
  w.low = std::max(0.0, centre - half);
  w.high = std::min(1.0, centre + half);
  return w;
}

void Spread::Add(double v) {
  sum += v;
  sumSq += v * v;
  ++n;
}

double Spread::Mean() const { return n ? sum / static_cast<double>(n) : 0; }

double Spread::Deviation() const {
  if (n < 2) return 0;
  const double m = Mean();
  return std::sqrt(std::max(0.0, (sumSq - static_cast<double>(n) * m * m) / static_cast<double>(n - 1)));
}

Progress::Progress(std::ostream& err, std::string label, long total)
    : err_(err), label_(std::move(label)), total_(total), tty_(isatty(STDERR_FILENO)) {}

void Progress::Update(long done, double elapsed) {
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
  if (tty_) {
    const int width = 30;
    const int filled = total_ ? static_cast<int>(width * done / total_) : width;
    err_ << "\r[" << std::string(static_cast<size_t>(filled), '#') << std::string(static_cast<size_t>(width - filled), '.')
         << "] " << done << "/" << total_ << " games  " << std::fixed << std::setprecision(1) << rate << " games/s  "
         << std::setprecision(0) << left << " s left   " << std::flush;
    if (done == total_) err_ << "\n";
  } else if (done == total_ || elapsed - lastLine_ >= 5) {
    lastLine_ = elapsed;
    err_ << label_ << ": " << done << "/" << total_ << " games, " << std::fixed << std::setprecision(1) << rate
         << " games/s, " << std::setprecision(0) << left << " s left\n";
  }
  err_.unsetf(std::ios::floatfield);
}

}  // namespace m3::sim
