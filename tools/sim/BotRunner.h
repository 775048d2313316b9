#pragma once
// Many bot games of one level, spread over worker threads, and the figures
// that sum them up. The bot and campaign commands both play through here.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/sim/Bot.h"

namespace m3::sim {

// Plays games with seeds options.seed to options.seed + plays - 1 on `jobs`
// threads (1: on this one) and answers them ordered by seed. `done` hears, on
// the calling thread, the number of games finished. After a game that broke an
// invariant no later game is begun, and the answer ends with the failed game
// of the lowest seed: the same games in the same order for every `jobs`.
// False only when no thread could start.
bool PlayGames(const LevelFile& level, const BotOptions& options, long plays, long jobs,
               const std::function<void(long done)>& done, std::vector<GameResult>& results, std::string& error);

// One worker's way to play the game of a seed, made on the worker's thread.
using GamePlayer = std::function<GameResult(uint64_t seed)>;
// What PlayGames does with the games, whoever plays them: each thread gets a
// player of its own from `makePlayer`; a game that throws fails with the
// exception's message.
bool PlayInTurn(uint64_t firstSeed, long plays, long jobs, const std::function<GamePlayer()>& makePlayer,
                const std::function<void(long done)>& done, std::vector<GameResult>& results, std::string& error);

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

// What is left at the end of the best games, as studios read a strong bot's
// runs to predict how people fare: the games ranked by win and then by moves
// (or seconds) left, and the mean over the top 5 % (one game at least), beside
// the mean over all games.
struct BestRuns {
  long games = 0;  // How many games make the 5 %.
  double meanMoves = 0, meanTime = 0, bestMoves = 0, bestTime = 0;
};
BestRuns BestFivePercent(const std::vector<GameResult>& games);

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
