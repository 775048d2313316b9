/*
 * Runs the match3-sim commands in-process style through test::Sim and judges each run by its exit
 * status and by what it wrote to the output and error texts. Levels are written into a temporary
 * folder by TempLevels or read from the source tree, and then handed to a command by path. Success
 * is status 0; a refused argument, file or level is status 2 with a message naming the place of
 * the fault. Many tests compare the whole error text, so a change to the wording, to the order in
 * which faults are found or to the shortening of names shows up here.
 */
#include "tools/sim/Sim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Reflect.h"
#include "tests/platform/SceneTestSupport.h"
#include "tests/tools/sim/SimFiles.h"

using namespace m3;
using m3::test::Sim;
using m3::test::SimResult;
using m3::test::TempLevels;
using ::testing::HasSubstr;

namespace {


// Counts newline characters, so a last line without its newline is not counted: "a\nb" gives 1,
// and so does the single finished line that the refusal tests expect.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// check refuses the level with exactly this message after its file's name.
void ExpectRefused(const TempLevels& levels, const std::string& level, const std::string& message) {
  // The name level.json is used again on each call, so a case relies on its text replacing that of
  // the case before.
  levels.Write("level.json", level);
  const std::string file = (levels.root / "level.json").string();
  const SimResult r = Sim({"check", file});
  EXPECT_EQ(r.status, 2) << level;
  // The message is joined straight to the file name, so it has to bring its own leading ": ".
  // Comparing the whole text also proves that nothing else was reported.
  EXPECT_EQ(r.err, file + message + "\n") << level;
}

TEST(Sim, CheckSaysOkForTheDemoLevel) {
  // The path starts from the source folder given at build time, so the test does not depend on the
  // folder it is run from.
  const std::string demo = std::string(MATCH3_SOURCE_DIR) + "/levels/demo.json";
  const SimResult r = Sim({"check", demo});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok " + demo + "\n");
}

// The bad file is named first on purpose: only then does the "ok" line of the good one prove that
// checking went on, and the status 2 that a later success does not hide an earlier fault.
TEST(Sim, CheckOfABrokenLevelExitsTwoWithTheJsonPathOfTheFault) {
  TempLevels levels;
  // The level says "standalone": false because it has no GameManager; without that entry check
  // would refuse it for a reason this test is not about.
  levels.Write("good.json", R"({"standalone": false, "objects": [{"components": [{"type": "Text", "text": "hi"}]}]})");
  levels.Write("bad.json", R"({"objects": [{"children": [{"components": [{"type": "Text", "fontSize": "big"}]}]}]})");
  const std::string good = (levels.root / "good.json").string(), bad = (levels.root / "bad.json").string();
  const SimResult r = Sim({"check", bad, good});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "ok " + good + "\n") << "a bad level does not stop the others being checked";
  EXPECT_EQ(r.err, bad + ": objects[0].children[0].components[0].fontSize: expected an integer, found the string \"big\"\n");
}

TEST(Sim, LevelsFolderIsTheNearestOneNamedLevelsOrTheOneGiven) {
  TempLevels levels;
  levels.Write("templates/t.json", R"({"templates": [{"id": "T"}]})");
  levels.Write("test/a.json", R"({"standalone": false, "include": ["templates/t.json"], "objects": []})");
  const std::string a = (levels.root / "test" / "a.json").string();
  // The include is written as templates/t.json although a.json lies in test/, so this passes only
  // if includes are looked up from the levels folder above and not from the file's own folder.
  EXPECT_EQ(Sim({"check", a}).status, 0);

  // A folder given with --levels replaces the one found by searching: under test/ there is no
  // templates/t.json, so the level that has just passed now fails.
  const SimResult wrongFolder = Sim({"check", "--levels", (levels.root / "test").string(), a});
  EXPECT_EQ(wrongFolder.status, 2);
  EXPECT_THAT(wrongFolder.err, HasSubstr(a + ": include[0]: cannot find the file \"templates/t.json\""));

  // A file outside any levels folder is checked when it includes nothing,
  // or against the folder that --levels names.
  TempLevels::WriteAt(levels.base / "stray.json", R"({"standalone": false})");
  const std::string stray = (levels.base / "stray.json").string();
  EXPECT_EQ(Sim({"check", stray}).status, 0);
  TempLevels::WriteAt(levels.base / "elsewhere" / "b.json", R"({"standalone": false, "include": ["templates/t.json"], "objects": []})");
  const std::string b = (levels.base / "elsewhere" / "b.json").string();
  EXPECT_THAT(Sim({"check", b}).err, HasSubstr("no folder named \"levels\" holds this file"));
  // The same file that was refused a line earlier passes once --levels names the folder holding
  // its include.
  const SimResult named = Sim({"check", "--levels", levels.root.string(), b});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, "ok " + b + "\n");
  // Covers the joined spelling --levels=DIR; the calls above pass the folder as an argument of its
  // own.
  EXPECT_EQ(Sim({"check", "--levels=" + levels.base.string(), stray}).status, 0);
}

TEST(Sim, BadArgumentsGiveOneLineOnErrorAndExitTwo) {
  // In order: no command, an unknown one, a command without its file, an unknown option, an option
  // without its value, a file that is not there, and arguments to two commands that take none. The
  // relative missing.json must not exist in the folder the test runs from.
  const std::vector<sim::Args> cases = {
      {}, {"frob"}, {"check"}, {"check", "--bogus", "x.json"}, {"check", "--levels"}, {"check", "missing.json"},
      {"schema", "extra"}, {"reference", "extra"}};
  for (const sim::Args& args : cases) {
    const SimResult r = Sim(args);
    // The arguments are printed with each failure, since the loop alone would not tell which case
    // went wrong.
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(Lines(r.err), 1) << shown << r.err;
    EXPECT_EQ(r.out, "") << shown;
  }
}

TEST(Sim, HelpExplainsTheProgramAndEachCommand) {
  const SimResult program = Sim({"--help"});
  EXPECT_EQ(program.status, 0);
  // Help that was asked for is a success: it goes to the normal output with status 0, unlike the
  // usage faults above. A new command has to be added to this list to be covered.
  for (const char* command : {"check", "schema", "reference"}) {
    EXPECT_THAT(program.out, HasSubstr(command));
    const SimResult r = Sim({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr(std::string("Usage: match3-sim ") + command));
  }
}

TEST(Sim, SchemaAndReferenceDescribeTheRegisteredTypes) {
  const SimResult schema = Sim({"schema"});
  // ASSERT leaves the test here if the command failed, as parsing an empty or partial output would
  // only hide the real cause behind a parse error.
  ASSERT_EQ(schema.status, 0);
  const Json s = Json::parse(schema.out);
  const Json& text = s["definitions"]["component.Text"]["properties"];
  EXPECT_EQ(text["fontSize"]["type"], "integer");
  EXPECT_EQ(text["alignment"]["enum"], Json::array({"Left", "Center", "Right"}));
  EXPECT_EQ(text["color"]["default"], Json::array({1.0, 1.0, 1.0, 1.0}));

  const SimResult reference = Sim({"reference"});
  ASSERT_EQ(reference.status, 0);
  EXPECT_THAT(reference.out, HasSubstr("## Text"));
  // A row of the Markdown table holds the field, its type and its default, so this line changes
  // when the default font size does.
  EXPECT_THAT(reference.out, HasSubstr("| `fontSize` | integer | `48` |"));
}

// The committed documents are what the registered types say today; after a
// change to a component's fields, `cmake --build --preset debug --target
// level-docs` writes them again.
TEST(Sim, CommittedSchemaAndReferenceAreUpToDate) {
  for (const char* command : {"schema", "reference"}) {
    const std::string file = std::string(MATCH3_SOURCE_DIR) + "/levels/" +
                             (std::string(command) == "schema" ? "scene.schema.json" : "REFERENCE.md");
    // Read in binary so that the comparison is byte for byte, line endings included. A file that
    // cannot be opened reads as an empty text and then counts as stale.
    std::ifstream in(file, std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const SimResult run = Sim({command});
    ASSERT_EQ(run.status, 0) << command;
    // The texts are compared inside EXPECT_TRUE, so a failure prints the short hint and not two
    // whole documents.
    EXPECT_TRUE(run.out == committed) << file << " is stale: run the level-docs target";
  }
}

}  // namespace

// A level that cannot be played is refused by check, with the JSON path of
// the fault, before anything is built or run.
TEST(Sim, CheckRefusesWhatCannotBePlayed) {
  // The templates differ in just what the cases need: T is a plain tile, O an obstacle tile, P a
  // piece with no colour stated, R and G pieces of a stated colour, and C a collectible. A case
  // makes a fault by using one where another belongs.
  const std::string templates =
      R"("templates": [{"id": "T", "name": "T", "components": [{"type": "Tile"}]},
                        {"id": "P", "name": "P", "components": [{"type": "GamePiece"}]},
                        {"id": "C", "name": "C", "components": [{"type": "Collectible"}]},
                        {"id": "O", "name": "O", "components": [{"type": "Tile", "tileType": "Obstacle"}]},
                        {"id": "R", "name": "R", "components": [{"type": "GamePiece", "matchValue": "Red"}]},
                        {"id": "G", "name": "G", "components": [{"type": "GamePiece", "matchValue": "Green"}]}])";
  // Builds a level around one Board. `board` is appended to the component's fields and
  // `companions` to the component list, so both must start with a comma. The Text object "s" comes
  // first, which puts the board at objects[1] and gives "#s" something real to name that is not a
  // template.
  auto level = [&](const std::string& board, const std::string& companions = R"(, {"type": "BoardDeadlock"}, {"type": "BoardShuffler"})",
                   const std::string& size = R"("width": 8, "height": 9)") {
    return "{" + templates + R"(, "standalone": false, "objects": [{"id": "s", "components": [{"type": "Text"}]},
             {"components": [{"type": "Board", )" + size + board + "}" + companions + "]}]}";
  };
  // Repeats the default companions, because a call that sets the size cannot skip the argument
  // before it.
  const std::string pair = R"(, {"type": "BoardDeadlock"}, {"type": "BoardShuffler"})";
  const std::string at = ": objects[1].components[0]";
  // On the usual 8 by 9 board columns run from 0 to 7 and rows from 0 to 8, so (7, 8) is the last
  // cell and x = 8 is the first refused. Repeated colours count once: R, G, R makes two. Two are
  // too few because a red pair to the left and a green pair below would rule out both. A missing
  // height is judged as 0, and 65536 squared no longer fits 32 bits, so sides are limited before
  // they are multiplied.
  const struct {
    std::string file, message;
  } cases[] = {
      {level("", pair, R"("width": 65536, "height": 65536)"), at + ".height: expected an integer from 1 to 64, found the number 65536"},
      {level("", pair, R"("width": 8, "height": 2147483647)"), at + ".height: expected an integer from 1 to 64, found the number 2147483647"},
      {level("", pair, R"("width": 100000, "height": 9)"), at + ".width: expected an integer from 1 to 64, found the number 100000"},
      {level("", R"(, {"type": "BoardDeadlock"})"),
       at + ": expected a BoardDeadlock and a BoardShuffler on the board's object, found no BoardShuffler"},
      {level("", ""), at + ": expected a BoardDeadlock and a BoardShuffler on the board's object, found neither"},
      {level(R"(, "gamePiecePrefabs": ["@P", "@T"])"),
       at + ".gamePiecePrefabs[1]: expected a template with a GamePiece, found the template \"T\" without one"},
      {level(R"(, "tileNormalPrefab": "@P")"),
       at + ".tileNormalPrefab: expected a template with a Tile, found the template \"P\" without one"},
      {level(R"(, "rowBombPrefabs": ["@P"])"),
       at + ".rowBombPrefabs[0]: expected a template with a Bomb, found the template \"P\" without one"},
      {level(R"(, "collectiblePrefabs": ["@C", "@P"])"),
       at + ".collectiblePrefabs[1]: expected a template with a Collectible, found the template \"P\" without one"},
      {level(R"(, "tileNormalPrefab": "#s")"), at + ".tileNormalPrefab: expected a template \"@name\", found the string \"#s\""},
      {level(R"(, "startingTiles": [{"prefab": "@T", "x": 7, "y": 8}, {"prefab": "@T", "x": 8, "y": 0}])"),
       at + ".startingTiles[1].x: expected a column from 0 to 7, found the number 8"},
      {level(R"(, "startingGamePieces": [{"prefab": "@P", "x": 0, "y": -1}])"),
       at + ".startingGamePieces[0].y: expected a row from 0 to 8, found the number -1"},
      {level(R"(, "startingGamePieces": [{"prefab": "@T", "x": 0, "y": 0}])"),
       at + ".startingGamePieces[0].prefab: expected a template with a GamePiece, found the template \"T\" without one"},
      {level(R"(, "startingTiles": [{"prefab": "@O", "x": 2, "y": 4}], "startingGamePieces": [{"prefab": "@P", "x": 1, "y": 4}, {"prefab": "@P", "x": 2, "y": 4}])"),
       at + ".startingGamePieces[1]: expected a cell that is not an obstacle, found (2, 4), the obstacle of startingTiles[0]"},
      // Two pieces in one cell: one of them would stand in no cell of the grid.
      {level(R"(, "startingGamePieces": [{"prefab": "@P", "x": 0, "y": 0}, {"prefab": "@R", "x": 1, "y": 0}, {"prefab": "@G", "x": 0, "y": 0}])"),
       at + ".startingGamePieces[2]: expected a cell that no other starting piece takes, found (0, 0), the cell of startingGamePieces[0]"},
      // Too few colours for a fill that makes no line: with one, the cascade never ends.
      {level(R"(, "gamePiecePrefabs": ["@R", "@R"])"),
       at + ".gamePiecePrefabs: expected pieces of at least 3 colours, so that a new piece can always avoid a line with "
            "the two pieces left of it and the two below it, found 1 colour (Red)"},
      {level(R"(, "gamePiecePrefabs": ["@R", "@G", "@R"])"),
       at + ".gamePiecePrefabs: expected pieces of at least 3 colours, so that a new piece can always avoid a line with "
            "the two pieces left of it and the two below it, found 2 colours (Red, Green)"},
      {R"({"objects": [{"components": [{"type": "LevelGoalScored", "movesLeft": 2147483647}]}]})",
       ": objects[0].components[0].movesLeft: expected an integer from 0 to 10000, found the number 2147483647"},
      {R"({"objects": [{"components": [{"type": "LevelGoalTimed", "scoreGoals": [10, 400000000]}]}]})",
       ": objects[0].components[0].scoreGoals[1]: expected an integer from 0 to 100000000, found the number 400000000"},
      {level("", pair, R"("width": 8)"), at + ".height: expected an integer from 1 to 64, found the number 0"},
      {R"({"templates": [{"id": "T", "components": [{"type": "Tile", "breakableValue": 10}]}], "objects": []})",
       ": templates[0].components[0].breakableValue: expected an integer from 0 to 9, found the number 10"},
  };
  TempLevels levels;
  for (const auto& c : cases) ExpectRefused(levels, c.file, c.message);
  // Starting tiles and pieces on the board's edge cells are fine, and so is a
  // piece on a cell whose obstacle a later starting tile replaced.
  levels.Write("edge.json", level(R"(, "startingTiles": [{"prefab": "@T", "x": 7, "y": 8}, {"prefab": "@O", "x": 3, "y": 3}, {"prefab": "@T", "x": 3, "y": 3}],
                                     "startingGamePieces": [{"prefab": "@P", "x": 0, "y": 0}, {"prefab": "@P", "x": 3, "y": 3}],
                                     "gamePiecePrefabs": ["@P", "@R", "@G", "@R"])"));
  // Cell (3, 3) gets an obstacle and then a plain tile, and the last entry counts, so the piece
  // there is accepted. The piece list names R twice, which is no fault as long as there are
  // colours enough.
  const SimResult edge = Sim({"check", (levels.root / "edge.json").string()});
  EXPECT_EQ(edge.status, 0) << edge.err;
}

// A level needs a GameManager, a goal on the same object and a control bound to BeginGame. The
// test takes these away one at a time, then shows that play and bot refuse such a level as check
// does.
TEST(Sim, ALevelThatCanNeverBeginIsRefusedByEveryCommandThatLoadsIt) {
  TempLevels levels;
  const std::string levelsDir = std::string(MATCH3_SOURCE_DIR) + "/levels";
  // A campaign level whose "gm" override, and with it its goal, is gone.
  std::string level = test::ReadAll(levelsDir + "/campaign/level01.json");
  // This has to match the campaign file character for character. The closing comma is part of it,
  // so that what remains after the erase is still valid JSON.
  const std::string goal = R"("gm": {"components": [{"type": "LevelGoalScored", "scoreGoals": [600, 5480, 6740], "movesLeft": 20}]},)";
  // Without this guard a changed campaign file would make erase throw on npos, and the failure
  // would not point to the text above.
  ASSERT_NE(level.find(goal), std::string::npos);
  level.erase(level.find(goal), goal.size());
  // Written outside the levels folder, which is why the commands below pass --levels for the sake
  // of its includes.
  TempLevels::WriteAt(levels.base / "nogoal.json", level);
  TempLevels::WriteAt(levels.base / "none.txt", "");
  const std::string gm = R"({"id": "gm", "components": [{"type": "GameManager"}, {"type": "LevelGoalScored"}]})";
  const std::string button = R"({"components": [{"type": "Button", "onClick": [{"target": "#gm", "action": "GameManager.BeginGame"}]}]})";
  const struct {
    std::string file, message;
  } cases[] = {
      {R"({"objects": []})", ": objects: expected a GameManager to run the level (a scene that is not a level to play on "
                             "its own, such as a map, says \"standalone\": false), found none"},
      {"{\"objects\": [" + gm + "]}",
       ": objects: expected a control bound to GameManager.BeginGame, found none"},
      {R"({"objects": [{"components": [{"type": "GameManager"}]}]})",
       ": objects[0].components[0]: expected a level goal (LevelGoalScored, LevelGoalTimed or LevelGoalCollected) on "
       "the GameManager's object, found none"},
  };
  for (const auto& c : cases) ExpectRefused(levels, c.file, c.message);
  // The manager with its goal and the button together are enough for check, even though this level
  // has no board.
  levels.Write("level.json", "{\"objects\": [" + gm + ", " + button + "]}");
  EXPECT_EQ(Sim({"check", (levels.root / "level.json").string()}).status, 0);

  // The template brings the GameManager in: the level's own entry is named.
  const std::string nogoal = (levels.base / "nogoal.json").string();
  const std::string message = nogoal + ": objects[0]: expected a level goal (LevelGoalScored, LevelGoalTimed or "
                                       "LevelGoalCollected) on the GameManager's object, found none\n";
  const SimResult checked = Sim({"check", nogoal, "--levels", levelsDir});
  EXPECT_EQ(checked.status, 2);
  EXPECT_EQ(checked.err, message);
  // These commands may put words of their own before the message, so only the common part is
  // looked for; the line count still proves that the fault is reported once.
  for (const sim::Args& args : std::vector<sim::Args>{{"play", nogoal, "--levels", levelsDir, "--script", (levels.base / "none.txt").string()},
                                                      {"bot", nogoal, "--levels", levelsDir, "--plays", "1"}}) {
    const SimResult r = Sim(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_THAT(r.err, HasSubstr("objects[0]: expected a level goal")) << args[0];
    EXPECT_EQ(Lines(r.err), 1) << r.err;
  }
}

// A file of `bytes` bytes of nothing, without writing them.
void Sparse(const std::filesystem::path& path, uintmax_t bytes) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream creates the empty file and closes it at the end of the statement;
  // resize_file needs a file that is already there.
  std::ofstream(path, std::ios::binary).flush();
  std::filesystem::resize_file(path, bytes);
}

// Each argument that names a file is given something that must not be read: a folder, a device
// without an end, a FIFO, or a file past its size limit. A missing check would show as a hang or
// as a huge read, not just as a wrong message.
TEST(Sim, EveryFileIsReadOnlyWhenItIsARegularFileWithinItsKindsCap) {
  TempLevels levels;
  // A level from the source tree serves as the level argument, so that the fault lies in the
  // script or the board file beside it.
  const std::string dir = levels.base.string(), scored = std::string(MATCH3_SOURCE_DIR) + "/levels/test/scored.json";
  const std::string fifo = (levels.base / "fifo.json").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Past each cap by a byte: a campaign list, and a sound a level names.
  const std::string list = (levels.root / "campaign" / "big.json").string();
  // 1u << 20 is 1,048,576 bytes, so this file has 1,048,577. The sound below is likewise one byte
  // longer than 33,554,432, and the two show that the limit depends on the kind of file.
  Sparse(list, (1u << 20) + 1);
  Sparse(levels.root / "big.wav", (32u << 20) + 1);
  levels.Write("loud.json", R"({"standalone": false, "objects": [{"components": [{"type": "SoundManager", "musicClips": ["big.wav"]}]}]})");
  const std::string loud = (levels.root / "loud.json").string();
  const struct {
    sim::Args args;
    std::string message;
  } cases[] = {
      {{"play", scored, "--script", dir}, "match3-sim play: cannot read the script " + dir + ": it is a folder, not a file"},
      {{"play", scored, "--board", dir}, "match3-sim play: cannot read the board file " + dir + ": it is a folder, not a file"},
      {{"play", "--campaign", dir}, "match3-sim play: cannot read the campaign " + dir + ": it is a folder, not a file"},
      {{"merge", dir}, "match3-sim merge: cannot read " + dir + ": it is a folder, not a file"},
      {{"check", dir}, dir + ": it is a folder, not a file"},
      {{"play", scored, "--script", "/dev/zero"}, "match3-sim play: cannot read the script /dev/zero: it is a device, not a regular file"},
      {{"merge", "/dev/zero"}, "match3-sim merge: cannot read /dev/zero: it is a device, not a regular file"},
      // A FIFO with no writer would block the reader for ever.
      {{"check", fifo}, fifo + ": it is a FIFO, not a regular file"},
      {{"campaign", list}, "match3-sim campaign: " + list + ": cannot read the file: the file is larger than 1 MB"},
      {{"play", "--campaign", list}, "match3-sim play: cannot read the campaign " + list + ": the file is larger than 1 MB"},
      {{"check", loud}, loud + ": objects[0].components[0].musicClips[0]: the file is larger than 32 MB"},
  };
  // The messages are compared whole: check names just the file, while the other commands put their
  // own name in front.
  for (const auto& c : cases) {
    const SimResult r = Sim(c.args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.err, c.message + "\n") << shown;
  }
}

TEST(Sim, CheckRefusesAnOversizedIncludeAndAControlCharacterInAPath) {
  TempLevels levels;
  // Past the cap by a byte: refused before it is read whole.
  levels.Write("templates/big.json", std::string(16u << 20, ' ') + " {}");
  // The include holds 16,777,216 spaces and three characters more. It would be valid JSON, so its
  // size is the only reason to refuse it.
  levels.Write("big.json", R"({"include": ["templates/big.json"], "objects": []})");
  const std::string big = (levels.root / "big.json").string();
  const SimResult r = Sim({"check", big});
  EXPECT_EQ(r.status, 2);
  // The fault is reported under the include's path as the level wrote it, not under the path of
  // the level.
  EXPECT_EQ(r.err, "templates/big.json: the file is larger than 16 MB\n");

  levels.Write("nul.json", R"({"include": ["templates/t.json\u0000.png"], "objects": []})");
  const std::string nul = (levels.root / "nul.json").string();
  const SimResult n = Sim({"check", nul});
  EXPECT_EQ(n.status, 2);
  EXPECT_EQ(n.err, nul + ": include[0]: the path \"templates/t.json\\x00.png\" holds a control character\n");

  // A name too long to read keeps its start and its end.
  levels.Write("long.json", R"({"include": [")" + std::string(100000, 'x') + R"("], "objects": []})");
  const std::string longName = (levels.root / "long.json").string();
  const SimResult l = Sim({"check", longName});
  EXPECT_EQ(l.status, 2);
  // 100,000 characters are cut to 100: the first 60, three dots and the last 37.
  EXPECT_EQ(l.err, longName + ": include[0]: cannot find the file \"" + std::string(60, 'x') + "..." + std::string(37, 'x') + "\"\n");
}
