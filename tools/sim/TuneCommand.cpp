// match3-sim tune: the level's limit (moves, seconds or the pieces its goals
// ask for) that brings a bot's win rate to a target, found by bisection, each
// probe played only until its confidence interval tells which side of the
// target it is on; and, asked, score goals for the second and third star from
// what the winning games scored.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/LevelGoal.h"
#include "game/Types.h"
#include "platform/core/Reflect.h"
#include "tools/sim/Bot.h"
#include "tools/sim/BotRunner.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Options.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"

namespace m3::sim {

namespace {

const char* kDescription =
    "Finds the limit of a level that brings a bot's win rate to a target: its moves,\n"
    "its seconds, or its goals (--knob): how many pieces its collection goals ask for,\n"
    "or on a level without them its score goals, in proportion, in tens. Each value\n"
    "tried plays games S, S+1, ... in rounds of 100, doubling, until the win rate's\n"
    "95 % interval lies above or below the target or --plays games are played; the\n"
    "search halves the range between a value won too often and one won too rarely.\n"
    "Prints every value tried and the one whose win rate is nearest the target.\n";
const char* kNotes =
    "--stars then plays the chosen value once more (400 games at most), the level's\n"
    "top score goal raised fourfold so that games run on past it, and proposes the\n"
    "second and third\n"
    "score goals from the scores of the games won: the median and the 80th percentile,\n"
    "rounded to tens. The first goal stays: on a score level it decides the win.\n\n"
    "--write puts the new values into the level file itself (its \"movesLeft\",\n"
    "\"timeLeft\", \"numberToCollect\" or \"scoreGoals\", which the file must set itself,\n"
    "not through an include); nothing else in the file changes.\n\n"
    "Exit status: 0 done, 2 bad arguments or files, 3 a game broke a rule of the game.\n";

constexpr long kFirstRound = 100;
constexpr long kStarPlays = 400;

// What one value of the knob gave.
struct Probe {
  int value = 0;
  WinRate win;
  int side = 0;  // +1 won too often, -1 too rarely, 0 undecided at the most plays.
};

// The knob as the level has it now.
struct Knob {
  std::string name;   // moves, time, goals
  std::string field;  // In the level file.
  int now = 0;        // The level's value (the first goal's count for goals).
  int low = 1, high = 1;
  bool more = true;  // A larger value is easier.
  int unit = 1;      // What one step of the value is worth (score goals go in tens).
  // The value's place in the file, whose range the loader holds it to, and
  // the largest of the values that scale with it (goals move in proportion).
  FieldRange range;
  int largest = 0;
  bool highIsFileLimit = false;
};

// The range the loader checks a component's field against.
FieldRange RangeOf(const Component& owner, const char* field) {
  const TypeInfo* type = GameTypes().Of(owner);
  const FieldInfo* info = type ? type->FindField(field) : nullptr;
  return info ? info->range : FieldRange{};
}

bool ParseTarget(const std::string& text, double& out) {
  std::string t = text;
  double scale = 1;
  if (!t.empty() && t.back() == '%') {
    t.pop_back();
    scale = 0.01;
  }
  try {
    size_t used = 0;
    const double v = std::stod(t, &used) * scale;
    if (used != t.size() || !(v > 0 && v < 1)) return false;
    out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string Percent(double v) {
  char b[16];
  std::snprintf(b, sizeof b, "%.1f", 100 * v);
  return b;
}

// Replaces the number (or list) after "key": in a level file's text.
// Answers the count of places changed.
int ReplaceField(std::string& text, const std::string& key, const std::function<std::string(const std::string&)>& with) {
  const std::regex field("(\"" + key + "\"\\s*:\\s*)(\\[[^\\]]*\\]|-?[0-9]+)");
  std::string out;
  int count = 0;
  auto begin = std::sregex_iterator(text.begin(), text.end(), field);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out += text.substr(last, static_cast<size_t>(m.position(0)) - last);
    out += m[1].str() + with(m[2].str());
    last = static_cast<size_t>(m.position(0) + m.length(0));
    ++count;
  }
  out += text.substr(last);
  text = out;
  return count;
}

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  cli::CommandLine cli("match3-sim tune", kDescription, kNotes);
  BotRunOptions o;
  std::string targetText, knobName;
  bool stars = false, write = false;
  AddLevel(cli, o.run);
  cli.Text("--target", "P", "the win rate wanted: a fraction (0.7) or a percentage (70%)",
           "--target takes a win rate between 0 and 1, or a percentage", targetText);
  cli.Choice("--knob", {"moves", "time", "goals"}, "what to change (default: moves, or time on a timed level)",
             "--knob is moves, time or goals", knobName);
  AddBotRunOptions(cli, o,
                   {{"random", "greedy", "search"}, "search", "the bot whose win rate counts (default search)",
                    "the most games for one value (default 2401)", "seed of the first game (default 1)",
                    "where includes and assets are found (default: the nearest folder named \"levels\" above the "
                    "level file)"});
  cli.Flag("--stars", "also propose the second and third score goals from the scores of the games won", stars);
  cli.Flag("--write", "write the new values into the level file", write);
  o.plays = 2401;
  if (auto status = cli.Parse(args, out, err)) return *status;
  auto Fail = [&](const std::string& message) { return cli.Fail(err, message); };
  if (auto problem = CheckOneLevel(o.run)) return Fail(*problem + " (see match3-sim tune --help)");
  if (!o.run.level()) return Fail("give a level file (see match3-sim tune --help)");
  if (auto problem = CheckJobs(o)) return Fail(*problem);
  double target = 0;
  const bool tuning = !targetText.empty();
  if (tuning && !ParseTarget(targetText, target))
    return Fail("--target takes a win rate between 0 and 1, or a percentage");
  if (!tuning && !stars) return Fail("give --target P, or --stars (see match3-sim tune --help)");
  const std::string level = *o.run.level();

  LevelFiles levels(GameTypes());
  const Result<LevelFile> found = levels.Find(level, o.run.levelsFolder());
  if (!found) return Fail(found.error());
  const LevelFile& file = *found;

  // What the level asks now.
  Knob knob;
  std::vector<int> scoreGoals;
  bool timed = false;
  {
    Session probe(file, SessionOptions{});
    if (auto started = probe.Start(); !started) return Fail(started.error());
    const LevelGoal* goal = probe.engine().world().FindObjectOfType<LevelGoal>();
    if (!goal) return Fail(level + ": the level has no level goal");
    timed = goal->levelCounter == LevelCounter::Timer;
    scoreGoals = goal->scoreGoals;
    if (knobName.empty()) knobName = timed ? "time" : "moves";
    knob.name = knobName;
    if (knobName == "moves") {
      if (timed) return Fail(level + ": --knob moves: the level is limited by time, not moves");
      knob.field = "movesLeft";
      knob.now = goal->movesLeft;
      knob.range = RangeOf(*goal, "movesLeft");
    } else if (knobName == "time") {
      if (!timed) return Fail(level + ": --knob time: the level is limited by moves, not time");
      knob.field = "timeLeft";
      knob.now = goal->timeLeft;
      knob.range = RangeOf(*goal, "timeLeft");
    } else if (const auto* collected = dynamic_cast<const LevelGoalCollected*>(goal);
               collected && !collected->collectionGoals.empty() && collected->collectionGoals.front()) {
      knob.field = "numberToCollect";
      knob.now = collected->collectionGoals.front()->numberToCollect;
      knob.range = RangeOf(*collected->collectionGoals.front(), "numberToCollect");
      for (const auto& g : collected->collectionGoals)
        if (g) knob.largest = std::max(knob.largest, g->numberToCollect);
      knob.more = false;
    } else {
      // A score level's goals: all of them in proportion, by the first (the
      // win), in tens.
      if (scoreGoals.empty() || scoreGoals.front() < 10)
        return Fail(level + ": --knob goals: the level has neither collection goals nor score goals to tune");
      knob.field = "scoreGoals";
      knob.now = scoreGoals.front() / 10;
      knob.unit = 10;
      knob.range = RangeOf(*goal, "scoreGoals");
      knob.largest = scoreGoals.back() / 10;
      knob.more = false;
    }
    if (knob.now < 1) return Fail(level + ": " + knob.field + " is " + std::to_string(knob.now) + ", nothing to tune");
    knob.low = 1;
    knob.high = std::max(knob.now * 8, knob.now + 20);
    // Never past what the loader takes: a value the bots could play but the
    // game refuses to load is no answer. Scaled goals stop when the largest
    // of them reaches the end.
    const double scale = static_cast<double>(knob.now) / std::max(knob.now, knob.largest);
    const double most = std::floor(knob.range.max / knob.unit * scale);
    if (most < knob.high) {
      knob.high = std::max(knob.now, static_cast<int>(most));
      knob.highIsFileLimit = true;
    }
  }

  BotOptions base = o.Bot();
  base.policy = *ParsePolicy(o.policy.empty() ? "search" : o.policy);
  // The score goals scaled so that the first is `first`.
  auto scaledGoals = [&](int first) {
    std::vector<int> g = scoreGoals;
    for (int& v : g) v = static_cast<int>(std::lround(static_cast<double>(v) * first / scoreGoals.front() / 10.0) * 10);
    for (size_t i = 1; i < g.size(); ++i) g[i] = std::max(g[i], g[i - 1] + 10);
    return g;
  };
  auto withValue = [&](int v) {
    BotOptions b = base;
    if (knob.name == "moves") b.change.moves = v;
    if (knob.name == "time") b.change.time = v;
    if (knob.field == "numberToCollect") b.change.firstToCollect = v;
    if (knob.field == "scoreGoals") b.change.scoreGoals = scaledGoals(v * knob.unit);
    return b;
  };
  auto shown = [&](int v) { return std::to_string(v * knob.unit); };

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  std::string error;
  // Plays more games of a value until its interval decides, or the most.
  auto measure = [&](const BotOptions& options, std::optional<double> decideAt, std::vector<GameResult>& games) -> int {
    games.clear();
    for (long round = std::min(kFirstRound, o.plays);; round = std::min(o.plays, round * 2)) {
      BotOptions more = options;
      more.seed = options.seed + static_cast<uint64_t>(games.size());
      const long plays = round - static_cast<long>(games.size());
      std::vector<GameResult> played;
      Progress progress(err, "tune", plays);
      if (!PlayGames(file, more, plays, o.jobs, [&](long done) { progress.Update(done, elapsed()); }, played, error)) {
        err << "match3-sim tune: " << error << "\n";
        return kExitBadInput;
      }
      for (GameResult& r : played) {
        if (r.failure) {
          err << "match3-sim tune: game with seed " << r.seed << ": " << *r.failure << "\n";
          return kExitInvariant;
        }
        games.push_back(std::move(r));
      }
      long wins = 0;
      for (const GameResult& r : games) wins += r.winner;
      const WinRate w = Wilson(wins, static_cast<long>(games.size()));
      if (decideAt && (w.low > *decideAt || w.high < *decideAt)) return kExitOk;
      if (static_cast<long>(games.size()) >= o.plays) return kExitOk;
    }
  };

  std::vector<Probe> probes;
  auto probeAt = [&](int v, Probe& p) -> int {
    std::vector<GameResult> games;
    if (int status = measure(withValue(v), target, games); status != kExitOk) return status;
    long wins = 0;
    for (const GameResult& r : games) wins += r.winner;
    p.value = v;
    p.win = Wilson(wins, static_cast<long>(games.size()));
    const bool easier = p.win.low > target, harder = p.win.high < target;
    p.side = easier ? 1 : harder ? -1 : 0;
    probes.push_back(p);
    out << knob.name << " " << shown(v) << ": wins " << Percent(p.win.rate) << " % (" << Percent(p.win.low) << " to "
        << Percent(p.win.high) << ") in " << p.win.games << " games"
        << (p.side > 0 ? ", too easy" : p.side < 0 ? ", too hard" : ", on target") << "\n";
    return kExitOk;
  };

  int chosen = knob.now;
  Probe best;
  if (tuning) {
    // The values bracket the target: one too easy, one too hard. A larger
    // value is easier for moves and time, harder for goals.
    auto easierThan = [&](int a, int b) { return knob.more ? a > b : a < b; };
    Probe p;
    if (int s = probeAt(knob.now, p); s != kExitOk) return s;
    std::optional<Probe> easy, hard;
    (p.side >= 0 ? easy : hard) = p;
    if (p.side == 0) hard = p;
    // Widen until the other side is found, or the range ends.
    int step = std::max(1, knob.now / 4);
    while (!(easy && hard)) {
      const bool wantEasier = !easy;
      const int from = (wantEasier ? hard : easy)->value;
      int v = from + ((wantEasier == knob.more) ? step : -step);
      v = std::clamp(v, knob.low, knob.high);
      if (v == from) break;
      if (int s = probeAt(v, p); s != kExitOk) return s;
      if (p.side >= 0) easy = p;
      if (p.side <= 0) hard = p;
      step *= 2;
    }
    // Halve between them.
    while (easy && hard && easy->side != 0 && hard->side != 0 && std::abs(easy->value - hard->value) > 1) {
      const int v = (easy->value + hard->value) / 2;
      if (int s = probeAt(v, p); s != kExitOk) return s;
      if (p.side >= 0) easy = p;
      if (p.side <= 0) hard = p;
    }
    best = probes.front();
    for (const Probe& q : probes)
      if (std::abs(q.win.rate - target) < std::abs(best.win.rate - target) ||
          (std::abs(q.win.rate - target) == std::abs(best.win.rate - target) && easierThan(best.value, q.value)))
        best = q;
    chosen = best.value;
    out << knob.name << ": " << shown(knob.now) << " -> " << shown(chosen) << " (wins " << Percent(best.win.rate) << " %, target "
        << Percent(target) << " %)\n";
    if (best.side != 0 && (chosen == knob.low || chosen == knob.high))
      out << knob.name << ": the search goes no further than " << shown(chosen)
          << (chosen == knob.high && knob.highIsFileLimit ? " (the most a level file takes)" : "")
          << ", and the level is still too " << (best.side > 0 ? "easy" : "hard") << " there\n";
  }

  std::optional<std::vector<int>> newGoals;
  if (knob.field == "scoreGoals" && chosen != knob.now) scoreGoals = scaledGoals(chosen * knob.unit);
  if (stars) {
    BotOptions b = withValue(chosen);
    std::vector<int> open = scoreGoals;
    // Far above, not out of reach: on a timed level with time bonuses a strong
    // player can keep the clock going for as long as the score does not end
    // the game.
    if (!open.empty()) open.back() = 4 * std::max(open.back(), 1000);
    b.change.scoreGoals = open;
    std::vector<GameResult> games;
    // A few hundred winning scores place a median and a percentile well
    // enough; games that run to their end cost more than the probes' did.
    BotOptions few = b;
    const long most = o.plays;
    o.plays = std::min(most, kStarPlays);
    const int status = measure(few, std::nullopt, games);
    o.plays = most;
    if (status != kExitOk) return status;
    std::vector<int> won;
    for (const GameResult& r : games)
      if (r.winner) won.push_back(r.score);
    if (won.empty() || scoreGoals.size() < 3) {
      out << "stars: " << (won.empty() ? "no game was won" : "the level has fewer than three score goals")
          << "; score goals left as they are\n";
    } else {
      std::sort(won.begin(), won.end());
      auto at = [&](double q) {
        const double i = q * static_cast<double>(won.size() - 1);
        const double v = won[static_cast<size_t>(std::floor(i))];
        return static_cast<int>(std::lround(v / 10.0) * 10);
      };
      std::vector<int> g = scoreGoals;
      g[1] = std::max(g[0] + 10, at(0.5));
      g[2] = std::max(g[1] + 10, at(0.8));
      newGoals = g;
      out << "stars: score goals";
      for (int v : scoreGoals) out << " " << v;
      out << " ->";
      for (int v : g) out << " " << v;
      out << " (median and 80th percentile of " << won.size() << " games won)\n";
    }
  }

  if (knob.field == "scoreGoals" && chosen != knob.now && !newGoals) newGoals = scoreGoals;
  if (write && (chosen != knob.now || newGoals)) {
    const std::string path = level;
    const Result<std::string> read = ReadInput(path, FileKind::Level);
    if (!read) return Fail("cannot read " + path + ": " + read.error());
    std::string text = *read;
    if (chosen != knob.now && knob.field != "scoreGoals") {
      int changed = 0;
      if (knob.name == "goals") {
        changed = ReplaceField(text, knob.field, [&](const std::string& v) {
          const double n = std::stod(v);
          return std::to_string(std::max(1L, std::lround(n * chosen / knob.now)));
        });
      } else {
        changed = ReplaceField(text, knob.field, [&](const std::string&) { return std::to_string(chosen); });
        if (changed > 1) return Fail(path + ": sets " + knob.field + " " + std::to_string(changed) + " times; change it by hand");
      }
      if (changed == 0)
        return Fail(path + ": does not set " + knob.field + " itself (it comes from an include); set it there to tune it");
    }
    if (newGoals) {
      std::string list = "[";
      for (size_t i = 0; i < newGoals->size(); ++i) list += (i ? ", " : "") + std::to_string((*newGoals)[i]);
      list += "]";
      if (ReplaceField(text, "scoreGoals", [&](const std::string&) { return list; }) != 1)
        return Fail(path + ": does not set scoreGoals once itself; set them by hand");
    }
    std::ofstream f(path, std::ios::binary);
    if (!(f << text)) return Fail("cannot write " + path);
    out << "wrote " << path << "\n";
  }

  if (o.json) {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["knob"] = knob.name;
    j["policy"] = PolicyName(base.policy);
    j["from"] = knob.now * knob.unit;
    j["to"] = chosen * knob.unit;
    if (tuning) {
      j["target"] = target;
      j["winRate"] = best.win.rate;
      j["winRate95"] = {best.win.low, best.win.high};
    }
    j["probes"] = nlohmann::ordered_json::array();
    for (const Probe& p : probes)
      j["probes"].push_back({{"value", p.value * knob.unit}, {"games", p.win.games}, {"wins", p.win.wins}, {"winRate", p.win.rate},
                             {"winRate95", {p.win.low, p.win.high}}});
    if (newGoals) j["scoreGoals"] = *newGoals;
    if (!WriteJson(j, *o.json, out)) return Fail("cannot write " + *o.json);
  }
  return kExitOk;
}

}  // namespace

Command TuneCommand() {
  return {"tune", "Find the moves, time or goal that brings a bot's win rate to a target.", Run};
}

}  // namespace m3::sim
