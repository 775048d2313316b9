/*
 * Turns a batch of finished bot games into a text summary or JSON, and reads that JSON back into a
 * batch. Both writers take their figures from the same summing pass, so text and JSON agree about
 * a run. The games and the run's settings are what survives the round trip: the reader passes over
 * the wins, rates and means, which a later writer works out again from the games. Reading stops at
 * the first field that does not fit and leaves one line in the error string.
 */
#include "tools/sim/BotSummary.h"

#include <cstdint>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "tools/sim/BotRunner.h"

namespace m3::sim {

namespace {

// Everything is summed in seed order, so a merge that lines the games up
// again adds the same numbers in the same order as one run would.
struct Figures {
  long n = 0, wins = 0;
  // Ordered by star number, so both outputs list the lowest first.
  std::map<int, long> stars;
  Spread score, moves, time;
  double gameSeconds = 0, speed = 0;
  WinRate rate;
};

// One pass over the games in the order they are held. A star number that no game reached gets no
// entry, so it is absent from the output instead of showing as 0.
Figures Sum(const BotRun& run) {
  Figures f;
  f.n = static_cast<long>(run.games.size());
  for (const GameResult& r : run.games) {
    f.wins += r.winner;
    ++f.stars[r.stars];
    f.score.Add(r.score);
    f.moves.Add(r.movesUsed);
    f.time.Add(r.gameTime);
    f.gameSeconds += r.gameTime;
  }
  f.rate = Wilson(f.wins, f.n);
  // 100 games of 60 game seconds played in 30 wall seconds give 6000 / 30 = 200. A wall time of 0
  // gives 0 instead of a division by zero.
  f.speed = run.wallSeconds > 0 ? f.gameSeconds / run.wallSeconds : 0;
  return f;
}

// ReadRun asks for these same eight keys and refuses a game that lacks one, so a key renamed here
// must be renamed there too. A game's failure is not carried: BotRun holds only games that did not
// fail.
nlohmann::ordered_json GameJson(const GameResult& r) {
  return {{"seed", r.seed},           {"winner", r.winner},         {"score", r.score},
          {"stars", r.stars},         {"movesUsed", r.movesUsed},   {"movesLeft", r.movesLeft},
          {"timeLeft", r.timeLeft},   {"gameTime", r.gameTime}};
}

}  // namespace

void WriteBotText(const BotRun& run, std::ostream& text) {
  const Figures f = Sum(run);
  text << std::fixed << std::setprecision(1);
  text << run.level << ": " << f.n << " games, " << PolicyName(run.policy) << " policy";
  // These three settings matter to the search bot alone. A horizon of 0 means that rollouts play
  // on to the end of the game.
  if (run.policy == Policy::Search)
    text << " (" << run.candidates << " candidates, " << run.rollouts << " rollouts each, horizon "
         << (run.horizon > 0 ? std::to_string(run.horizon) + " swaps" : std::string("the game's end")) << ")";
  text << ", think " << run.think << " s\n";
  // Rates are held as fractions from 0 to 1: 0.625 is printed as 62.5 %.
  text << "  wins       " << f.wins << " (" << 100 * f.rate.rate << " %, 95 % interval " << 100 * f.rate.low << " to "
       << 100 * f.rate.high << " %)\n";
  text << "  stars     ";
  for (auto& [s, count] : f.stars) text << " " << s << ": " << count;
  text << "\n";
  text << "  score      mean " << f.score.Mean() << ", sd " << f.score.Deviation() << "\n";
  text << "  moves used mean " << f.moves.Mean() << ", sd " << f.moves.Deviation() << "\n";
  text << "  game time  mean " << f.time.Mean() << " s, sd " << f.time.Deviation() << " s\n";
  if (run.policy == Policy::Search) {
    const BestRuns best = BestFivePercent(run.games);
    const char* unit = run.timed ? " s" : " moves";
    text << "  left       mean " << (run.timed ? best.meanTime : best.meanMoves) << unit << "; in the best 5 % of games ("
         << best.games << ") " << (run.timed ? best.bestTime : best.bestMoves) << unit << "\n";
  }
  // Speed is shown without decimals; the precision then goes back to 1 for the wall time.
  text << "  speed      " << std::setprecision(0) << f.speed << " game seconds per wall second (" << std::setprecision(1)
       << run.wallSeconds << " s)\n";
  // Ends the fixed notation set at the top, which would otherwise stay on the caller's stream.
  text.unsetf(std::ios::floatfield);
}

std::string BotJson(const BotRun& run, bool oneLine) {
  const Figures f = Sum(run);
  nlohmann::ordered_json summary;
  summary["level"] = run.level;
  summary["plays"] = f.n;
  // ReadRun counts on from this number: game i must have this seed plus i. A run without games
  // writes 0.
  summary["seed"] = run.games.empty() ? uint64_t{0} : run.games.front().seed;
  summary["policy"] = PolicyName(run.policy);
  summary["think"] = run.think;
  // Written for the search bot only, and ReadRun asks for candidates, rollouts and counter under
  // the same condition.
  if (run.policy == Policy::Search) {
    summary["candidates"] = run.candidates;
    summary["rollouts"] = run.rollouts;
    summary["horizon"] = run.horizon;
    summary["counter"] = run.timed ? "time" : "moves";
    const BestRuns best = BestFivePercent(run.games);
    summary["bestFivePercentLeft"] = run.timed ? best.bestTime : best.bestMoves;
  }
  summary["wins"] = f.wins;
  summary["winRate"] = f.rate.rate;
  // Two plain numbers become a JSON array, [low, high]. The lists further down, made of pairs that
  // begin with a string, become objects instead.
  summary["winRate95"] = {f.rate.low, f.rate.high};
  // Made an object from the start, so that a run without games writes {} and not null.
  nlohmann::ordered_json starCounts = nlohmann::ordered_json::object();
  for (auto& [s, count] : f.stars) starCounts[std::to_string(s)] = count;
  summary["stars"] = starCounts;
  summary["score"] = {{"mean", f.score.Mean()}, {"sd", f.score.Deviation()}};
  summary["movesUsed"] = {{"mean", f.moves.Mean()}, {"sd", f.moves.Deviation()}};
  summary["gameTime"] = {{"mean", f.time.Mean()}, {"sd", f.time.Deviation()}};
  summary["gameSecondsPerWallSecond"] = f.speed;
  summary["wallSeconds"] = run.wallSeconds;
  summary["dt"] = run.dt;
  if (oneLine) {
    nlohmann::ordered_json games = nlohmann::ordered_json::array();
    for (const GameResult& r : run.games) games.push_back(GameJson(r));
    summary["games"] = std::move(games);
    return summary.dump();
  }
  // Indented as before, but a game a line: thousands of games stay readable.
  std::string out = summary.dump(2);
  // The summary always has keys, so the indented dump does end in a line break and a brace. An
  // empty object would be dumped as just "{}".
  out.resize(out.size() - 2);  // The closing "\n}".
  out += ",\n  \"games\": [";
  // The separator goes before each game, with a comma from the second on, so no comma is left
  // hanging after the last.
  for (size_t i = 0; i < run.games.size(); ++i) out += (i ? ",\n    " : "\n    ") + GameJson(run.games[i]).dump();
  // Without games the array closes on the same line, as "games": [].
  out += run.games.empty() ? "]\n}" : "\n  ]\n}";
  return out;
}

namespace {

// Reads one field; false with "FILE: PATH: expected ..." when it is missing or
// of another kind.
class Reader {
 public:
  Reader(const std::string& file, std::string& error) : file_(file), error_(error) {}

  // The pointer leads into `object` and holds only while that document lives unchanged. Null means
  // that the error is already set, so callers just return false. `path` is the prefix shown before
  // the key: "games[3]." and "seed" make "games[3].seed".
  const nlohmann::json* Field(const nlohmann::json& object, const std::string& path, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) {
      Fail(path + key, "missing");
      return nullptr;
    }
    return &*it;
  }
  // Whole numbers pass as well, so a think time written as 1 reads as 1.0.
  bool Number(const nlohmann::json& object, const std::string& path, const char* key, double& out) {
    const nlohmann::json* v = Field(object, path, key);
    if (!v) return false;
    if (!v->is_number()) return Fail(path + key, "expected a number");
    out = v->get<double>();
    return true;
  }
  bool Int(const nlohmann::json& object, const std::string& path, const char* key, int& out) {
    const nlohmann::json* v = Field(object, path, key);
    if (!v) return false;
    // Goes by how the number is written: 3 passes, 3.0 is refused.
    if (!v->is_number_integer()) return Fail(path + key, "expected a whole number");
    const auto value = v->get<long long>();
    if (value < INT32_MIN || value > INT32_MAX) return Fail(path + key, "expected a whole number in range");
    out = static_cast<int>(value);
    return true;
  }
  bool Unsigned(const nlohmann::json& object, const std::string& path, const char* key, uint64_t& out) {
    const nlohmann::json* v = Field(object, path, key);
    if (!v) return false;
    // A negative number is stored as a signed one and is refused here, before it could turn into a
    // huge seed.
    if (!v->is_number_unsigned()) return Fail(path + key, "expected a whole number of 0 or more");
    out = v->get<uint64_t>();
    return true;
  }
  bool Bool(const nlohmann::json& object, const std::string& path, const char* key, bool& out) {
    const nlohmann::json* v = Field(object, path, key);
    if (!v) return false;
    if (!v->is_boolean()) return Fail(path + key, "expected true or false");
    out = v->get<bool>();
    return true;
  }
  bool String(const nlohmann::json& object, const std::string& path, const char* key, std::string& out) {
    const nlohmann::json* v = Field(object, path, key);
    if (!v) return false;
    if (!v->is_string()) return Fail(path + key, "expected a string");
    out = v->get<std::string>();
    return true;
  }
  // Returns false each time, so that a check can set the error and leave in one statement.
  bool Fail(const std::string& path, const std::string& message) {
    error_ = file_ + ": " + path + ": " + message;
    return false;
  }

 private:
  // Both are references: the file name and the error string must outlive the reader.
  const std::string& file_;
  std::string& error_;
};

}  // namespace

namespace {

// Fills a local run and hands it over at the very end, so a failure leaves the caller's `run` as
// it was and only sets `error`.
bool ReadRun(const std::string& text, const std::string& file, BotRun& run, std::string& error) {
  nlohmann::json j;
  JsonError jsonError;
  if (!ParseJsonText(text, j, jsonError)) {
    error = file + ": " + jsonError.Text();
    return false;
  }
  Reader read(file, error);
  if (!j.is_object()) return read.Fail("(top)", "expected the JSON object that bot --json writes");
  BotRun r;
  std::string policy;
  double dt = 0;
  uint64_t seed = 0, plays = 0;
  // The || chain stops at the first field that fails, so the error names that one.
  if (!read.String(j, "", "level", r.level) || !read.String(j, "", "policy", policy) ||
      !read.Number(j, "", "think", r.think) || !read.Unsigned(j, "", "plays", plays) || !read.Unsigned(j, "", "seed", seed) ||
      !read.Number(j, "", "wallSeconds", r.wallSeconds))
    return false;
  const std::optional<Policy> parsed = ParsePolicy(policy);
  if (!parsed) return read.Fail("policy", "expected random, greedy or search");
  r.policy = *parsed;
  if (r.policy == Policy::Search) {
    std::string counter;
    if (!read.Int(j, "", "candidates", r.candidates) || !read.Int(j, "", "rollouts", r.rollouts) ||
        !read.String(j, "", "counter", counter))
      return false;
    // Runs from before rollouts had a horizon played them to the end.
    r.horizon = 0;
    // Without the key the 0 above stands; a key of the wrong kind still fails.
    if (j.contains("horizon") && !read.Int(j, "", "horizon", r.horizon)) return false;
    if (counter != "moves" && counter != "time") return read.Fail("counter", "expected moves or time");
    r.timed = counter == "time";
  }
  // Written by a bot from before games were kept: nothing to merge.
  if (!j.contains("games") || !j.contains("dt"))
    return read.Fail(j.contains("games") ? "dt" : "games", "missing (write the runs again with this bot's --json)");
  if (!read.Number(j, "", "dt", dt)) return false;
  // The writer widened a float to a double, which loses nothing, so narrowing it again gives back
  // the same step.
  r.dt = static_cast<float>(dt);
  const nlohmann::json& games = j["games"];
  if (!games.is_array()) return read.Fail("games", "expected an array of games");
  for (size_t i = 0; i < games.size(); ++i) {
    const std::string path = "games[" + std::to_string(i) + "].";
    const nlohmann::json& g = games[i];
    if (!g.is_object()) return read.Fail(path.substr(0, path.size() - 1), "expected a game object");
    GameResult game;
    if (!read.Unsigned(g, path, "seed", game.seed) || !read.Bool(g, path, "winner", game.winner) ||
        !read.Int(g, path, "score", game.score) || !read.Int(g, path, "stars", game.stars) ||
        !read.Int(g, path, "movesUsed", game.movesUsed) || !read.Int(g, path, "movesLeft", game.movesLeft) ||
        !read.Int(g, path, "timeLeft", game.timeLeft) || !read.Number(g, path, "gameTime", game.gameTime))
      return false;
    // With seed 10, games[2] must have seed 12. A game left out, doubled or moved shows up here.
    if (game.seed != seed + i)
      return read.Fail(path + "seed", "expected " + std::to_string(seed + i) + ", the games' seeds following on from " +
                                          std::to_string(seed));
    r.games.push_back(game);
  }
  // Seeds that follow on cannot show that games are gone from the end of the list; the count can.
  if (plays != r.games.size())
    return read.Fail("games", "holds " + std::to_string(r.games.size()) + " games where plays says " +
                                  std::to_string(plays));
  run = std::move(r);
  return true;
}

}  // namespace

Result<BotRun> ReadBotJson(const std::string& text, const std::string& file) {
  BotRun run;
  std::string error;
  if (!ReadRun(text, file, run, error)) return Error{error};
  return run;
}

}  // namespace m3::sim
