/*
 * Runs a batch of games over consecutive seeds, on one thread or several, and does the arithmetic
 * that condenses their results. PlayGames turns a level and its options into a maker of players,
 * and PlayInTurn has each worker build its own player and draw game numbers from a shared counter.
 * Workers store results under a mutex while the calling thread reports progress, joins them and
 * gathers the results in seed order. The statistics work on finished results alone and share no
 * state with the threads.
 */
#include "tools/sim/BotRunner.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <iomanip>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace m3::sim {

namespace {

// Turns an exception into a failed result that keeps its seed. On a worker thread, an exception
// that got out of the thread's function would end the whole program.
GameResult PlayCaught(const GamePlayer& player, uint64_t seed) {
  try {
    return player(seed);
  } catch (const std::exception& e) {
    GameResult lost;
    lost.seed = seed;
    lost.failure = std::string("the game stopped on an error: ") + e.what();
    return lost;
  }
}

}  // namespace

// Leaves in `results` the games in seed order, up to and including the first that failed. Returns
// false only when no thread could be started; a failed game still returns true. `done` gets the
// running count of finished games, one step at a time.
bool PlayInTurn(uint64_t firstSeed, long plays, long jobs, const std::function<GamePlayer()>& makePlayer,
                const std::function<void(long)>& done, std::vector<GameResult>& results, std::string& error) {
  results.clear();
  if (plays <= 0) return true;
  // No more workers than games, and at least one: 8 jobs for 3 games make 3 workers, 0 jobs make
  // 1.
  const long workers = std::max(1L, std::min(jobs, plays));
  if (workers == 1) {
    const GamePlayer player = makePlayer();
    for (long i = 0; i < plays; ++i) {
      results.push_back(PlayCaught(player, firstSeed + static_cast<uint64_t>(i)));
      done(i + 1);
      if (results.back().failure) break;
    }
    return true;
  }
  // Games are taken in seed order; once one fails, none above it is begun,
  // so every game below the first failure is played whatever the timing.
  std::vector<std::optional<GameResult>> played(static_cast<size_t>(plays));
  // A first failure equal to `plays` means none so far, as game numbers stop at plays - 1.
  std::atomic<long> next{0}, firstFailure{plays};
  std::mutex mutex;
  std::condition_variable changed;
  // Both counts are read and changed only under the mutex, which lets the wait below rely on them.
  long finished = 0, running = 0;
  auto work = [&] {
    GamePlayer player;
    try {
      player = makePlayer();
    } catch (const std::exception& e) {
      // A player that cannot be made becomes one that throws the same message for each game, so
      // the error comes back as a failed game through PlayCaught.
      player = [message = std::string(e.what())](uint64_t) -> GameResult { throw std::runtime_error(message); };
    }
    for (;;) {
      // Numbers are handed out in rising order, so when game 5 fails, games 0 to 4 have already
      // been taken and will be finished, while a worker that now draws 7 stops.
      const long i = next.fetch_add(1);
      if (i >= plays || i > firstFailure.load()) break;
      GameResult r = PlayCaught(player, firstSeed + static_cast<uint64_t>(i));
      // Lowers the shared minimum without a lock. A failed exchange reloads f, and the loop ends
      // once a lower number is there: with 9 stored, game 6 writes 6, and a later failure of game
      // 8 changes nothing.
      if (r.failure)
        for (long f = firstFailure.load(); i < f && !firstFailure.compare_exchange_weak(f, i);) {
        }
      std::lock_guard<std::mutex> lock(mutex);
      played[static_cast<size_t>(i)] = std::move(r);
      ++finished;
      changed.notify_one();
    }
    std::lock_guard<std::mutex> lock(mutex);
    --running;
    changed.notify_one();
  };
  std::vector<std::thread> threads;
  for (long j = 0; j < workers; ++j) {
    try {
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Counted before the thread exists, so that a worker that finishes at once cannot take the
        // count below zero.
        ++running;
      }
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      // The count is taken back, or the wait below would never see it reach zero. The threads
      // already started play all the games between them.
      std::lock_guard<std::mutex> lock(mutex);
      --running;
      break;
    }
  }
  if (threads.empty()) {
    error = "cannot start the game threads";
    return false;
  }
  // Progress is told here, on the caller's thread.
  long told = 0;
  for (;;) {
    // Both values are read under one lock, so the last games are still told before the loop ends.
    // The lock is released before `done` is called, so slow output does not hold up the workers.
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return finished > told || running == 0; });
    const long now = finished;
    const bool over = running == 0;
    lock.unlock();
    for (; told < now;) done(++told);
    if (over) break;
  }
  // After the joins no other thread touches `played`, so it is read without the lock.
  for (std::thread& t : threads) t.join();
  // Games above the first failure may have been finished by other workers and are dropped here, so
  // fewer results than the progress count can come back.
  const long last = firstFailure.load();
  for (long i = 0; i < plays && i <= last; ++i)
    if (played[static_cast<size_t>(i)]) results.push_back(std::move(*played[static_cast<size_t>(i)]));
  return true;
}

bool PlayGames(const LevelFile& level, const BotOptions& options, long plays, long jobs,
               const std::function<void(long)>& done, std::vector<GameResult>& results, std::string& error) {
  // Each thread reads the level into a library of its own: libraries keep
  // caches that one thread at a time may use.
  auto makePlayer = [&]() -> GamePlayer {
    auto library = std::make_shared<LevelLibrary>(level.library->fileSource(), level.library->types());
    library->CopyBuiltScenes(true);
    const LevelFile own{library.get(), level.relative};
    // The level refers to the library by a plain pointer; capturing the shared pointer keeps the
    // library alive as long as the player.
    return [library, own, options](uint64_t seed) { return PlayGame(own, options, seed); };
  };
  return PlayInTurn(options.seed, plays, jobs, makePlayer, done, results, error);
}

// The Wilson score interval at 95 %, which stays useful at the extremes: 0 wins in 10 games give 0
// to about 0.28, where the plain normal interval would have no width. 50 wins in 100 give about
// 0.40 to 0.60.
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

// Sample deviation, from the running sums alone: 2 and 4 give (20 - 2 * 9) / 1 = 2, so about 1.41.
// Rounding can take the difference slightly below zero when the values are nearly equal, hence the
// floor before the root.
double Spread::Deviation() const {
  if (n < 2) return 0;
  const double m = Mean();
  return std::sqrt(std::max(0.0, (sumSq - static_cast<double>(n) * m * m) / static_cast<double>(n - 1)));
}

BestRuns BestFivePercent(const std::vector<GameResult>& games) {
  BestRuns b;
  if (games.empty()) return b;
  // A twentieth, rounded up: 20 games give 1, 21 give 2, 100 give 5.
  const size_t n = games.size(), top = std::max<size_t>(1, (n + 19) / 20);
  b.games = static_cast<long>(top);
  auto best = [&](auto left, double& mean, double& topMean) {
    std::vector<std::pair<bool, int>> ranked;
    double sum = 0;
    for (const GameResult& g : games) {
      ranked.emplace_back(g.winner, left(g));
      sum += left(g);
    }
    // Wins first; among equals, more left first.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& c) { return a > c; });
    double topSum = 0;
    for (size_t i = 0; i < top; ++i) topSum += ranked[i].second;
    mean = sum / static_cast<double>(n);
    topMean = topSum / static_cast<double>(top);
  };
  // Moves and time are ranked separately, so the two top groups may be different games.
  best([](const GameResult& g) { return g.movesLeft; }, b.meanMoves, b.bestMoves);
  best([](const GameResult& g) { return g.timeLeft; }, b.meanTime, b.bestTime);
  return b;
}

Progress::Progress(std::ostream& err, std::string label, long total)
    : err_(err), label_(std::move(label)), total_(total), tty_(isatty(STDERR_FILENO)) {}

// Assumes that the pace so far holds: 20 of 100 games in 10 s make 2 games/s and 40 s left. A
// terminal gets one line redrawn in place; other output gets a line when 5 s have passed since the
// last, and one at the end.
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
  // The stream belongs to the caller, so the fixed notation set above is cleared again.
  err_.unsetf(std::ios::floatfield);
}

}  // namespace m3::sim
