/*
 * Runs one level or campaign from a script and writes its trace. Run first settles which options
 * go together, then reads the board and script, opens the trace, and finds the level, so that most
 * mistakes are reported before the game starts. A Session then plays the script command by
 * command, while the TraceWriter, and a mixer if sound is wanted, follow the same engine. Bad
 * input leaves through cli.Fail; a broken rule or a game that runs too long leaves through Broken,
 * which has an exit status of its own. The objects that the session uses are declared before it,
 * so that they outlive it.
 */
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "game/Campaign.h"
#include "game/Types.h"
#include "platform/core/Wav.h"
#include "platform/files/FileSaveStore.h"
#include "platform/headless/MixingAudio.h"
#include "play/BoardText.h"
#include "tools/sim/LevelFiles.h"
#include "tools/sim/Options.h"
#include "play/Script.h"
#include "play/ScriptPlayer.h"
#include "tools/sim/Session.h"
#include "tools/sim/Sim.h"
#include "play/Trace.h"

namespace m3::sim {

using namespace m3::play;

namespace {

const char* kDescription =
    "Plays a level without a window at a fixed frame step, following a script,\n"
    "and writes what happens as JSON lines (one event a line). With --campaign\n"
    "the game starts on the campaign's map, as the window program does.\n";
// The 600 s in the last line is written out by hand, as it is in Run's two timeout messages; a
// change to kPatience has to be made in all three texts.
const char* kNotes =
    "Script commands, one a line, # starts a comment:\n"
    "  begin, reload            press the control bound to GameManager.BeginGame or .ReloadScene\n"
    "  next, retry, map         press the control bound to GameManager.NextLevel, .RetryLevel\n"
    "                           or .OpenMap (the closing message of a campaign level);\n"
    "                           next and map also go on from the campaign's celebration\n"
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

// Prints the seed and the board as it stands, so that the run can be repeated and compared. Run
// returns straight after this, so such a run writes no WAV file.
int Broken(std::ostream& err, Session& session, uint64_t seed, const std::string& message) {
  err << "match3-sim play: " << message << " (seed " << seed << ")\n" << FormatBoardText(session.CurrentBoard());
  return kExitInvariant;
}

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  cli::CommandLine cli("match3-sim play", kDescription, kNotes);
  RunOptions run;
  std::optional<std::string> boardFile, campaignFile, saveFile, soundFile;
  std::string scriptFile = "-", traceFile = "-";
  AddLevel(cli, run);
  cli.AlsoUsage("match3-sim play --campaign FILE [--save FILE] [options as above but --board]");
  cli.Text("--campaign", "FILE", "the campaign list to play (levels/campaign/campaign.json)", "--campaign needs a file",
           campaignFile);
  cli.Text("--save", "FILE", "keep the campaign's progress in this file (default: nowhere)", "--save needs a file",
           saveFile);
  AddSeed(cli, run, "seed of the game's random numbers (default 1)");
  AddFrameStep(cli, run);
  cli.Text("--board", "FILE",
           "board text to use instead of the level's starting tiles and pieces (rows from the top; see tools/sim/README.md)",
           "--board needs a file", boardFile);
  cli.Text("--script", "FILE|-", "the commands to play; - for standard input (the default)",
           "--script needs a file or -", scriptFile);
  cli.Text("--trace", "FILE|-", "where the trace goes; - for standard output (the default)", "--trace needs a file or -",
           traceFile);
  cli.Text("--sound", "FILE",
           "also write what a player would hear (music and effects through the game's mixer) as a WAV file",
           "--sound needs a file", soundFile);
  AddCheck(cli, run,
           "after every resolution, once all pieces have landed, and whenever the board comes to rest, check that every "
           "piece\nstands in exactly one cell, and the score");
  AddLevelsFolder(cli, run);
  // A status here means that the command is over, whatever the status is; without one, the
  // variables bound above hold the parsed values.
  if (auto status = cli.Parse(args, out, err)) return *status;
  auto Fail = [&](const std::string& message) { return cli.Fail(err, message); };
  if (auto problem = CheckOneLevel(run)) return Fail(*problem + " (see match3-sim play --help)");
  std::optional<std::string> level = run.level();
  if (campaignFile && level) return Fail("give a level file or --campaign, not both");
  if (campaignFile && boardFile) return Fail("--board goes with a level file, not with --campaign");
  if (saveFile && !campaignFile) return Fail("--save goes with --campaign");
  // From here on the campaign's list stands in for the level, and the same search finds either. It
  // has to come after the tests above, which would otherwise take every campaign for a level file
  // given as well.
  if (campaignFile) level = campaignFile;
  if (!level) return Fail("give a level file (see match3-sim play --help)");
  // Before anything is read: only a regular file, or none, holds a save.
  if (saveFile)
    if (const Result<> usable = FileSaveStore(*saveFile).Check(); !usable)
      return Fail("cannot keep the progress in " + *saveFile + ": " + usable.error());
  SessionOptions options;
  options.seed = run.seed;
  options.dt = run.dt;
  options.check = run.check;

  if (boardFile) {
    const Result<std::string> text = ReadInput(*boardFile, FileKind::Board);
    if (!text) return Fail("cannot read the board file " + *boardFile + ": " + text.error());
    auto board = ParseBoardText(*text);
    if (!board) return Fail(*boardFile + ": " + board.error());
    options.board = *std::move(board);
  }
  // The script is parsed whole before the trace is opened, so a mistake in it leaves an earlier
  // trace file as it was.
  const Result<std::string> scriptText = ReadInput(scriptFile, FileKind::Script);
  if (!scriptText) return Fail("cannot read the script " + scriptFile + ": " + scriptText.error());
  const auto script = ParseScript(*scriptText, run.dt);
  if (!script) return Fail((scriptFile == "-" ? "" : scriptFile + ": ") + script.error());

  std::ofstream traceOut;
  std::ostream* trace = &out;
  if (traceFile != "-") {
    // Opening empties the file, so a campaign or level that is refused below leaves an empty
    // trace. Binary mode keeps the line ends the same on every platform.
    traceOut.open(traceFile, std::ios::binary | std::ios::trunc);
    if (!traceOut) return Fail("cannot write the trace to " + traceFile);
    trace = &traceOut;
  }

  // The list first, so that it is held to its own cap before it is looked
  // for as the levels folder's file.
  if (campaignFile) {
    const Result<std::string> text = ReadInput(*campaignFile, FileKind::Campaign);
    if (!text) return Fail("cannot read the campaign " + *campaignFile + ": " + text.error());
    Result<CampaignList> list = ParseCampaignList(*text, *campaignFile);
    if (!list) return Fail(list.error());
    options.campaign = *std::move(list);
  }
  LevelFiles levels(GameTypes());
  const Result<LevelFile> found = levels.Find(*level, run.levelsFolder());
  if (!found) return Fail(found.error());
  // This refers into found, which therefore has to stay in place for as long as file is used.
  const LevelFile& file = *found;

  std::unique_ptr<SaveStore> save;
  if (campaignFile) {
    // Without --save the progress is kept in memory and is gone when the run ends. The options get
    // only a plain pointer; this local owns the store and, declared before the session, is
    // destroyed after it.
    save = saveFile ? std::unique_ptr<SaveStore>(std::make_unique<FileSaveStore>(*saveFile))
                    : std::make_unique<MemorySaveStore>();
    options.save = save.get();
  }

  // Declared before the session because the session's destructor still calls Detach on it.
  TraceWriter writer(*trace);
  Session session(file, options, &writer);
  // Start also lays out the --board text and runs the first frame, so a board that does not fit
  // the level is reported here, and the script's first command meets a level already under way.
  if (auto started = session.Start(); !started) return Fail(started.error());
  std::optional<MixingAudio> sound;
  // The session has an engine only once Start has run, so the mixer cannot be made earlier.
  if (soundFile) sound.emplace(session.engine(), file.library->fileSource());
  // The engine lets go of the mixer before it goes, however the run ends.
  struct Speaker {
    Engine& engine;
    MixingAudio* mixer;
    // Locals go in reverse order, so this runs while both the mixer and the session's engine still
    // exist. The comparison leaves alone an output that somebody else has set since; without
    // --sound the mixer is null and nothing happens.
    ~Speaker() {
      if (mixer && engine.services().audio() == mixer) engine.services().SetAudioOutput(nullptr);
    }
  } speaker{session.engine(), sound ? &*sound : nullptr};
  if (sound) {
    session.engine().services().SetAudioOutput(&*sound);
    // Mixing follows game time, so while the game is paused the target stands still and the
    // recording does not grow by the length of the pause.
    session.OnEachFrame([&] { sound->MixUntil(session.engine().clock().time); });
  }

  // Settle, end and dump are handled here because Session::Play returns at once for them; the
  // other commands go to Play, which runs frames until the command is finished.
  for (const ScriptCommand& c : *script) {
    switch (c.kind) {
      case ScriptKind::Settle: {
        // Counted from this command, not from the start of the run: begun at 12 s, it gives up
        // once the clock is past 612 s. Real time is used because a paused game's clock stands
        // still, and the loop would then never end.
        const double limit = session.engine().clock().realTime + kPatience;
        // Tested before the first frame, so a board already at rest costs no frame. A scene
        // without a board counts as settled.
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
        // For a level played alone the closing stays noted across reloads, so a second end returns
        // at once; in a campaign each newly loaded scene clears it.
        while (!session.closingShown()) {
          if (session.engine().clock().realTime > limit)
            return Broken(err, session, options.seed,
                          "script line " + std::to_string(c.line) + ": the game did not end within 600 s");
          session.Frame();
        }
        break;
      }
      // No frame runs here, so the dump shows the board just as the command before it left it.
      case ScriptKind::Dump: writer.Board(FormatRows(session.CurrentBoard())); break;
      default:
        if (auto played = session.Play(c); !played)
          return Fail("script line " + std::to_string(c.line) + ": " + played.error());
    }
    // With --check the session keeps the first failure it finds, but it is looked at only here,
    // after the whole command. The board that Broken prints can therefore be some frames later
    // than the one that failed.
    if (session.failure()) return Broken(err, session, options.seed, *session.failure());
  }
  trace->flush();
  if (sound) {
    // The hook mixes only after a frame, so a script that ran none, such as a lone dump, gets its
    // sound up to the present here.
    sound->MixUntil(session.engine().clock().time);
    // These are only reported: they do not change the exit status, and the recording is still
    // written.
    for (const std::string& problem : sound->problems()) err << "match3-sim play: " << problem << "\n";
    std::ofstream wav(*soundFile, std::ios::binary | std::ios::trunc);
    const std::string bytes = EncodeWav(sound->recording(), sound->rate());
    // A file that could not be opened leaves the stream failed, so this one test catches that too.
    // The trace has been flushed by then and is kept.
    if (!wav.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
      return Fail("cannot write the sound to " + *soundFile);
  }
  return kExitOk;
}

}  // namespace

Command PlayCommand() { return {"play", "Play a level from a script and write a JSON-lines trace.", Run}; }

}  // namespace m3::sim
