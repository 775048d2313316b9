#pragma once
// Many bot games of one level, spread over worker processes, and the figures
// that sum them up. The bot and campaign commands both play through here.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/sim/Bot.h"

namespace m3::sim {

// Plays games with seeds options.seed to options.seed + plays - 1 in `jobs`
// processes (1: in this one) and answers them ordered by seed. `done` hears
// the number of games finished after each one. Stops early, in each worker,
// after a game that broke an invariant; false only when no worker could start.
// A worker that dies or sends a garbled line is reported as a failed game,
// never as a smaller sample.
bool PlayGames(const LevelFile& level, const BotOptions& options, long plays, long jobs,
               const std::function<void(long done)>& done, std::vector<GameResult>& results, std::string& error);

// A game process sends one JSON line per game. ParseResultLine answers false
// for a line cut short or otherwise not a whole result.
std::string ResultLine(const GameResult& result);
bool ParseResultLine(const std::string& line, GameResult& out);

// Games are dealt to the processes in turn: process `worker` of `workers`
// plays game i for i = worker, worker + workers, ... below `plays`.
long GamesOfWorker(long worker, long workers, long plays);
// A game process that sent `received` results and ended with `waitStatus`
// (as waitpid reports it) lost a game when it was killed, exited non-zero, or
// ended before its share without a failed game to stop at. Answers that game,
// failed with what happened, or nothing.
std::optional<GameResult> WorkerFault(long worker, long workers, long plays, uint64_t firstSeed, long received,
                                      bool lastFailed, int waitStatus);

// A win rate with its 95 % Wilson score interval, sound near 0 and 1 where the
// normal approximation is not.
struct WinRate {
  long wins = 0, games = 0;
  double rate = 0, low = 0, high = 0;
};
WinRate Wilson(long wins, long games);

struct Spread {
  double sum = 0, sumSq = 0;
  long n = 0;
  void Add(double v);
  double Mean() const;
  double Deviation() const;  // Sample standard deviation.
};

// A progress line on standard error: a bar on a terminal, otherwise a line
// every five seconds and one at the end.
class Progress {
 public:
  Progress(std::ostream& err, std::string label, long total);
  void Update(long done, double elapsed);

 private:
  std::ostream& err_;
  std::string label_;
  long total_;
  bool tty_;
  double lastLine_ = 0;
};

}  // namespace m3::sim
