#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "game/Campaign.h"
#include "game/Types.h"
#include "platform/files/FileSaveStore.h"
#include "tools/sim/BoardText.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Options.h"
#include "app/script/Script.h"
#include "app/script/ScriptPlayer.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"
#include "tools/sim/Trace.h"

namespace m3::sim {

using namespace m3::script;

namespace {

const char* kHelp =
    "Usage: match3-sim play LEVEL [--seed N] [--dt SECONDS] [--board FILE]\n"
    "                             [--script FILE|-] [--trace FILE|-] [--check] [--levels DIR]\n"
    "       match3-sim play --campaign FILE [--save FILE] [options as above but --board]\n\n"
    "Plays a level without a window at a fixed frame step, following a script,\n"
    "and writes what happens as JSON lines (one event a line). With --campaign\n"
    "the game starts on the campaign's map, as the window program does.\n\n"
    "  --campaign FILE the campaign list to play (levels/campaign/campaign.json)\n"
    "  --save FILE     keep the campaign's progress in this file (default: nowhere)\n"
    "  --seed N        seed of the game's random numbers (default 1)\n"
    "  --dt SECONDS    game time of one frame (default 1/60)\n"
    "  --board FILE    board text to use instead of the level's starting tiles and\n"
    "                  pieces (rows from the top; see the README)\n"
    "  --script FILE   the commands to play; - for standard input (the default)\n"
    "  --trace FILE    where the trace goes; - for standard output (the default)\n"
    "  --check         after every resolution, once all pieces have landed, and\n"
    "                  whenever the board comes to rest, check that every piece\n"
    "                  stands in exactly one cell, and the score\n\n"
    "Script commands, one a line, # starts a comment:\n"
    "  begin, reload            press the control bound to GameManager.BeginGame or .ReloadScene\n"
    "  next, retry, map         press the control bound to GameManager.NextLevel, .RetryLevel\n"
    "                           or .OpenMap (the closing message of a campaign level)\n"
    "  level N                  tap level N (1 the first) on the campaign's map\n"
    "  shuffle, deadlock        press the control bound to Board.ShuffleBoard or .TestDeadlock\n"
    "  press X Y, enter X Y     one pointer event on the tile of cell (X, Y), next frame\n"
    "  release                  release the pointer, next frame\n"
    "  swap X1 Y1 X2 Y2         press, enter and release in three frames\n"
    "  wait SECONDS, frames N   let time pass\n"
    "  settle                   run until no swap, resolution or piece move is under way\n"
    "  end                      run until the closing message is shown\n"
    "  dump                     write the board to the trace\n"
    "  pause, resume            pause or resume the game, as the back key or leaving the\n"
    "                           app does (game time stands still; wait counts real time)\n\n"
    "Exit status: 0 done, 2 bad arguments or files, 3 a check failed or the game\n"
    "did not settle or end within 600 s of game time.\n";

// Seconds that settle and end may take: game seconds, and real ones while the
// game is paused (a paused game never settles nor ends).
constexpr double kPatience = 600;

int Fail(std::ostream& err, const std::string& message) {
  err << "match3-sim play: " << message << "\n";
  return kExitBadInput;
}

int Broken(std::ostream& err, Session& session, uint64_t seed, const std::string& message) {
  err << "match3-sim play: " << message << " (seed " << seed << ")\n" << FormatBoardText(session.CurrentBoard());
  return kExitInvariant;
}

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  RunOptions run;
  std::optional<std::string> boardFile;
  std::string scriptFile = "-", traceFile = "-";
  std::optional<std::string> campaignFile, saveFile;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    if (ReadRunOption(args, i, run, error)) {
      if (!error.empty()) return Fail(err, error + " (see match3-sim play --help)");
      continue;
    }
    const std::string& a = args[i];
    std::string v;
    if (a == "--campaign") {
      if (!OptionValue(args, i, v)) return Fail(err, "--campaign needs a file");
      campaignFile = v;
    } else if (a == "--save") {
      if (!OptionValue(args, i, v)) return Fail(err, "--save needs a file");
      saveFile = v;
    } else if (a == "--board") {
      if (!OptionValue(args, i, v)) return Fail(err, "--board needs a file");
      boardFile = v;
    } else if (a == "--script") {
      if (!OptionValue(args, i, scriptFile)) return Fail(err, "--script needs a file or -");
    } else if (a == "--trace") {
      if (!OptionValue(args, i, traceFile)) return Fail(err, "--trace needs a file or -");
    } else {
      return Fail(err, "unknown option \"" + a + "\" (see match3-sim play --help)");
    }
  }
  if (campaignFile && run.level) return Fail(err, "give a level file or --campaign, not both");
  if (campaignFile && boardFile) return Fail(err, "--board goes with a level file, not with --campaign");
  if (saveFile && !campaignFile) return Fail(err, "--save goes with --campaign");
  if (campaignFile) run.level = campaignFile;
  if (!run.level) return Fail(err, "give a level file (see match3-sim play --help)");
  SessionOptions options;
  options.seed = run.seed;
  options.dt = run.dt;
  options.check = run.check;

  std::string text, error;
  if (boardFile) {
    if (!ReadFileText(*boardFile, text)) return Fail(err, "cannot read the board file " + *boardFile);
    auto board = ParseBoardText(text);
    if (!board) return Fail(err, *boardFile + ": " + board.error());
    options.board = *std::move(board);
  }
  if (!ReadFileText(scriptFile, text)) return Fail(err, "cannot read the script " + scriptFile);
  const auto script = ParseScript(text, run.dt);
  if (!script) return Fail(err, (scriptFile == "-" ? "" : scriptFile + ": ") + script.error());

  std::ofstream traceOut;
  std::ostream* trace = &out;
  if (traceFile != "-") {
    traceOut.open(traceFile, std::ios::binary | std::ios::trunc);
    if (!traceOut) return Fail(err, "cannot write the trace to " + traceFile);
    trace = &traceOut;
  }

  LevelFiles levels(GameTypes());
  LevelFile file;
  if (!levels.Find(*run.level, run.levelsDir ? std::optional<std::filesystem::path>(*run.levelsDir) : std::nullopt,
                   file, error))
    return Fail(err, error);

  std::unique_ptr<SaveStore> save;
  if (campaignFile) {
    if (!ReadFileText(*campaignFile, text)) return Fail(err, "cannot read the campaign " + *campaignFile);
    CampaignList list;
    if (!ParseCampaignList(text, *campaignFile, list, error)) return Fail(err, error);
    options.campaign = std::move(list);
    save = saveFile ? std::unique_ptr<SaveStore>(std::make_unique<FileSaveStore>(*saveFile))
                    : std::make_unique<MemorySaveStore>();
    options.save = save.get();
  }

  TraceWriter writer(*trace);
  Session session(file, options, &writer);
  if (!session.Start(error)) return Fail(err, error);

  for (const ScriptCommand& c : *script) {
    switch (c.kind) {
      case ScriptKind::Begin:
      case ScriptKind::Reload:
      case ScriptKind::Shuffle:
      case ScriptKind::Deadlock:
      case ScriptKind::Next:
      case ScriptKind::Retry:
      case ScriptKind::Map:
      case ScriptKind::Level: {
        if (!session.PressControlFor(c, error))
          return Fail(err, "script line " + std::to_string(c.line) + ": " + error);
        session.Frame();
        break;
      }
      case ScriptKind::Press:
        session.PointerOnCell(PointerType::Down, c.x1, c.y1);
        session.Frame();
        break;
      case ScriptKind::Enter:
        session.PointerOnCell(PointerType::Move, c.x1, c.y1);
        session.Frame();
        break;
      case ScriptKind::Release:
        session.ReleasePointer();
        session.Frame();
        break;
      case ScriptKind::Swap:
        session.DragCells(c.x1, c.y1, c.x2, c.y2);
        break;
      case ScriptKind::Wait: session.Wait(c.seconds); break;
      case ScriptKind::Frames: session.Frames(c.frames); break;
      case ScriptKind::Settle: {
        const double limit = session.engine().clock().realTime + kPatience;
        while (!session.Settled()) {
          if (session.engine().clock().realTime > limit)
            return Broken(err, session, options.seed,
                          "script line " + std::to_string(c.line) + ": the board did not settle within 600 s");
          session.Frame();
        }
        break;
      }
      case ScriptKind::End: {
        const double limit = session.engine().clock().realTime + kPatience;
        while (!session.closingShown()) {
          if (session.engine().clock().realTime > limit)
            return Broken(err, session, options.seed,
                          "script line " + std::to_string(c.line) + ": the game did not end within 600 s");
          session.Frame();
        }
        break;
      }
      case ScriptKind::Dump: writer.Board(FormatRows(session.CurrentBoard())); break;
      case ScriptKind::Pause:
      case ScriptKind::Resume:
        session.engine().SetPaused(c.kind == ScriptKind::Pause);
        session.Frame();
        break;
    }
    if (session.failure()) return Broken(err, session, options.seed, *session.failure());
  }
  trace->flush();
  return kExitOk;
}

}  // namespace

Command PlayCommand() { return {"play", "Play a level from a script and write a JSON-lines trace.", kHelp, Run}; }

}  // namespace m3::sim
