/*
 * Joins bot runs stored as JSON files into one run and prints its summary. Each file is read into
 * a shard, the shards are checked to share their settings, then sorted by first seed and appended
 * in that order while the seams between them are checked. Output starts only after every check has
 * passed, so runs that do not fit leave no partial summary.
 */
#include <algorithm>
#include <fstream>
#include <optional>

#include "app/cli/CommandLine.h"
#include "tools/sim/BotSummary.h"
#include "tools/sim/Options.h"
#include "tools/sim/Sim.h"

namespace m3::sim {

namespace {

const char* kDescription =
    "Sums up bot runs of one level over neighbouring seeds (each written by\n"
    "bot --seed S --plays N --json FILE, say on several machines) into the\n"
    "summary that one run over all their games prints: the same text, and with\n"
    "--json the same JSON, games included, so merged runs merge again.\n";
const char* kNotes =
    "The runs must share level, policy, think time and frame step, and their seeds\n"
    "must follow on from one another without a gap or a game played twice; they\n"
    "may be given in any order. The speed is that of the runs' wall times added up.\n\n"
    "Exit status: 0 done, 2 bad arguments, a file that does not read, or runs\n"
    "that do not fit together.\n";

struct Shard {
  std::string file;
  BotRun run;
};

// Takes the first game's seed as the lowest, so a run's games must be in ascending seed order. The
// 0 only guards front() on an empty run; Run drops those before it sorts.
uint64_t FirstSeed(const Shard& s) { return s.run.games.empty() ? 0 : s.run.games.front().seed; }

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  cli::CommandLine cli("match3-sim merge", kDescription, kNotes);
  std::vector<std::string> files;
  std::optional<std::string> jsonFile;
  cli.Arguments("FILE...", files);
  cli.Text("--json", "FILE",
           "also write the merged summary as JSON (- for standard output, the\n"
           "text then goes to standard error)",
           "--json needs a file or -", jsonFile);
  if (auto status = cli.Parse(args, out, err)) return *status;
  auto Fail = [&](std::ostream& e, const std::string& message) { return cli.Fail(e, message); };
  if (files.empty()) return Fail(err, "give the JSON files of the bot runs (see match3-sim merge --help)");

  std::vector<Shard> shards;
  for (const std::string& file : files) {
    const Result<std::string> text = ReadInput(file, FileKind::BotRun);
    if (!text) return Fail(err, "cannot read " + file + ": " + text.error());
    Shard s{file, {}};
    Result<BotRun> read = ReadBotJson(*text, file);
    if (!read) return Fail(err, read.error());
    s.run = *std::move(read);
    // A run without games is skipped before its settings are compared, so it cannot cause a
    // mismatch. The seam check below relies on this when it calls front() and back().
    if (s.run.games.empty()) continue;
    shards.push_back(std::move(s));
  }
  if (shards.empty()) return Fail(err, "the files hold no games");

  // This reference is for the comparison loop only: the sort below moves the shards, after which
  // it may name another file.
  const Shard& first = shards.front();
  for (const Shard& s : shards) {
    auto differs = [&](const char* what, const std::string& a, const std::string& b) {
      return Fail(err, s.file + " and " + first.file + " are runs of another " + what + " (" + a + ", " + b + ")");
    };
    if (s.run.level != first.run.level) return differs("level", s.run.level, first.run.level);
    // The search numbers join the name only for the search policy, as in "8x4 horizon 10" after
    // it. Runs of other policies therefore match even if those fields differ.
    auto policy = [](const BotRun& r) {
      std::string name = PolicyName(r.policy);
      if (r.policy == Policy::Search)
        name += " " + std::to_string(r.candidates) + "x" + std::to_string(r.rollouts) + " horizon " +
                std::to_string(r.horizon);
      return name;
    };
    if (policy(s.run) != policy(first.run)) return differs("policy", policy(s.run), policy(first.run));
    if (s.run.think != first.run.think)
      return differs("think time", std::to_string(s.run.think), std::to_string(first.run.think));
    if (s.run.dt != first.run.dt) return differs("frame step", std::to_string(s.run.dt), std::to_string(first.run.dt));
  }
  // Sorting lets the files come in any order and leaves only neighbours to compare.
  std::stable_sort(shards.begin(), shards.end(), [](const Shard& a, const Shard& b) { return FirstSeed(a) < FirstSeed(b); });

  // The shared settings come from the first shard; games and wall time are cleared and built up
  // again in the loop.
  BotRun merged = shards.front().run;
  merged.games.clear();
  merged.wallSeconds = 0;
  for (size_t i = 0; i < shards.size(); ++i) {
    const Shard& s = shards[i];
    if (i > 0) {
      const Shard& before = shards[i - 1];
      // If the file before ends at seed 100, next is 101. A file starting at 101 fits, one
      // starting at 90 is refused as an overlap, and one starting at 105 is refused because seeds
      // 101 to 104 are missing.
      const uint64_t next = before.run.games.back().seed + 1, from = FirstSeed(s);
      if (from < next)
        return Fail(err, before.file + " and " + s.file + " both play seed " + std::to_string(from));
      if (from > next)
        return Fail(err, "no file plays the seeds " + std::to_string(next) + " to " + std::to_string(from - 1) +
                             " between " + before.file + " and " + s.file);
    }
    merged.games.insert(merged.games.end(), s.run.games.begin(), s.run.games.end());
    merged.wallSeconds += s.run.wallSeconds;
  }

  // With "-" the JSON takes standard output, so the text moves to standard error and the JSON can
  // be piped on alone.
  WriteBotText(merged, jsonFile && *jsonFile == "-" ? err : out);
  if (jsonFile) {
    if (*jsonFile == "-") {
      out << BotJson(merged, true) << "\n";
    } else {
      std::ofstream j(*jsonFile);
      // A file that did not open leaves the stream failed, so this one test covers both opening
      // and writing. The text summary has already been printed by then.
      if (!(j << BotJson(merged, false) << "\n")) return Fail(err, "cannot write " + *jsonFile);
    }
  }
  return kExitOk;
}

}  // namespace

Command MergeCommand() {
  return {"merge", "Sum up bot runs over neighbouring seeds as one run.", Run};
}

}  // namespace m3::sim
