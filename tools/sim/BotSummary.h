#pragma once
// What bot prints about its games, and the JSON that carries them. The JSON
// holds every game besides the summary, so that runs over neighbouring
// ranges of seeds (on several machines) merge into the very summary that one
// run over all of them prints.
#include <ostream>
#include <string>
#include <vector>

#include "tools/sim/Bot.h"

namespace m3::sim {

struct BotRun {
  std::string level;  // As given on the command line.
  Policy policy = Policy::Random;
  double think = 1;
  float dt = 1.0f / 60.0f;
  std::vector<GameResult> games;  // Seeds one after another, lowest first; none failed.
  double wallSeconds = 0;
  int candidates = 5, rollouts = 4, horizon = kDefaultHorizon;  // The search bot's.
  bool timed = false;                 // The level counts seconds, not moves.
};

// The text summary: win rate with its interval, stars, spreads and speed.
void WriteBotText(const BotRun& run, std::ostream& out);
// The JSON summary with the games; one line, or indented with a game a line.
std::string BotJson(const BotRun& run, bool oneLine);
// Reads what BotJson wrote. One line on failure, naming `file` and the place.
Result<BotRun> ReadBotJson(const std::string& text, const std::string& file);

}  // namespace m3::sim
