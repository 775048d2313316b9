/*
 * Drives the simulator's play and bot commands in process, with boards and scripts written to a
 * scratch folder, and reads the outcome from the JSON trace, one event a line. Most play scripts
 * press begin, wait and settle before the first pointer command, because a board still in motion
 * refuses a drag. Cells are given as column and row, with row 0 at the bottom. Where a test puts
 * events in order it compares their frame numbers, as game time stands still during a pause. The
 * later tests cover the bot's threads and the file that keeps a campaign's progress.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sim/SimFiles.h"
#include "tools/sim/BotRunner.h"
#include "tools/sim/Sim.h"

using namespace m3;
using m3::test::Sim;
using m3::test::SimResult;
using ::testing::HasSubstr;

namespace {

const std::string kScored = std::string(MATCH3_SOURCE_DIR) + "/levels/test/scored.json";
const std::string kTimed = std::string(MATCH3_SOURCE_DIR) + "/levels/test/timed.json";


}  // namespace

TEST(Play, ScriptedSwapOnAFixedBoardScoresBothLinesAndMakesTwoBombs) {
  test::SimFiles f;
  const std::string board = f.Write("board.txt", test::kTwoFours);
  // The swap starts at (2, 1), the clicked cell. The red there goes down to complete row 0 and the
  // yellow comes up to complete row 1, so the clicked cell ends up in the yellow line.
  const std::string script = f.Write("swap.txt", "begin\nwait 1\nsettle\nswap 2 1 2 0\nsettle\ndump\n");
  const SimResult r = Sim({"play", kScored, "--board", board, "--script", script, "--check"});
  ASSERT_EQ(r.status, 0) << r.err;

  const auto bombs = r.Events("bomb");
  ASSERT_EQ(bombs.size(), 2u);
  EXPECT_EQ(bombs[0]["kind"], "column") << "a vertical swap makes column bombs";
  EXPECT_EQ(bombs[0]["matchValue"], "Yellow") << "the clicked cell's bomb takes the colour that moved onto it";
  EXPECT_EQ(bombs[1]["matchValue"], "Red");

  const auto scores = r.Events("score");
  // Pieces that fall in may score as well, so the count has only a lower bound and just the first
  // eight, which the board fixes, are looked at.
  ASSERT_GE(scores.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(scores[i]["multiplier"], 1);
    EXPECT_EQ(scores[i]["bonus"], 20) << "eight pieces cleared together";
    // The bonus of 20 leaves 20 for the piece itself at multiplier 1, and eight times 40 gives the
    // total of 320 below.
    EXPECT_EQ(scores[i]["points"], 40);
  }
  EXPECT_EQ(scores[7]["total"], 320);
  const auto moves = r.Events("moves");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1]["movesLeft"], 29);
  const auto dumps = r.Events("board");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["rows"].size(), 9u);
}

TEST(Play, SameLevelSeedAndScriptGiveTheSameTraceByteForByte) {
  test::SimFiles f;
  const std::string script = f.Write("s.txt", "begin\nwait 1\nsettle\nswap 3 3 3 4\nswap 4 4 5 4\nsettle\nend\n");
  // No board is given, so the seed alone decides what is dealt and what falls in.
  const SimResult a = Sim({"play", kTimed, "--seed", "7", "--script", script});
  const SimResult b = Sim({"play", kTimed, "--seed", "7", "--script", script});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.Events("result").size(), 1u) << "the timed level runs out of time and closes";
  EXPECT_EQ(a.out, b.out);
  const SimResult other = Sim({"play", kTimed, "--seed", "8", "--script", script});
  EXPECT_NE(a.out, other.out) << "the seed reaches the fill";
}

TEST(Play, PauseStopsTheClockAndTheBoardUntilResume) {
  test::SimFiles f;
  const std::string board = f.Write("board.txt", test::kTwoFours);
  // The swap falls between pause and resume, and the three seconds after resume give it time to
  // show up in the trace if it had only been put off.
  const std::string script =
      f.Write("s.txt", "begin\nwait 1\nsettle\nwait 2.5\npause\nwait 5\nswap 2 1 2 0\nresume\nwait 3\n");
  const SimResult r = Sim({"play", kTimed, "--board", board, "--script", script});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto pauses = r.Events("pause");
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[0]["paused"], true);
  EXPECT_EQ(pauses[1]["paused"], false);
  EXPECT_EQ(pauses[0]["t"], pauses[1]["t"]) << "five paused seconds pass no game time";
    // The pause's frame, 300 frames of waiting, the swap's three.
  EXPECT_EQ(pauses[1]["frame"].get<long>() - pauses[0]["frame"].get<long>(), 304) << "wait counts real time";
  EXPECT_TRUE(r.Events("score").empty()) << "the swap made while paused never reaches the board";

  // The countdown goes on from where it stood, one second of play per tick.
  const auto ticks = r.Events("time");
  ASSERT_GE(ticks.size(), 5u);
  for (size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i]["timeLeft"].get<int>(), ticks[i - 1]["timeLeft"].get<int>() - 1);
    // The two ticks on either side of the pause are held to one second as well, so the part of a
    // second already run when the pause came must be kept, neither lost nor started over.
    EXPECT_NEAR(ticks[i]["t"].get<double>() - ticks[i - 1]["t"].get<double>(), 1.0, 1e-3);
  }
}

TEST(Play, ADragCutShortByAPauseIsDropped) {
  test::SimFiles f;
  const std::string board = f.Write("board.txt", test::kTwoFours);
  // Aimed at (2, 0) when the pause comes; after it, a tap must not release
  // the old drag. The tap selects (2, 1) afresh, and a drag from there swaps.
  const std::string script = f.Write(
      "s.txt", "begin\nwait 1\nsettle\npress 2 1\nenter 2 0\npause\nresume\npress 2 1\nrelease\nsettle\n"
               "dump\nswap 2 1 2 0\nsettle\n");
  const SimResult r = Sim({"play", kScored, "--board", board, "--script", script});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto moves = r.Events("moves");
  ASSERT_EQ(moves.size(), 2u) << "the opening count, then the one swap made after the pause";
  // Guards the [0] below, which would read past the end of an empty list.
  ASSERT_FALSE(r.Events("score").empty());
  // The dump in the script serves as a marker between the tap and the new drag: a score from the
  // old drag would carry an earlier frame than the board event.
  EXPECT_GT(r.Events("score")[0]["frame"].get<long>(), r.Events("board")[0]["frame"].get<long>())
      << "nothing scored before the new drag";
}

TEST(Play, ASwapThatMakesNothingAndADragRefusedWhileBusySoundSoftly) {
  test::SimFiles f;
  // Quiet rows; swapping (2, 1) down onto (2, 0) makes four reds.
  const std::string board = f.Write("board.txt",
                                    "B G R Y B G R\nR Y B G R Y B\nB G R Y B G R\nR Y B G R Y B\nB G R Y B G R\n"
                                    "G Y R G B P Y\nR R Y R P B G\n");
  // The first swap trades the red at (0, 3) for the yellow at (1, 3), which lines up nothing and
  // so goes back. The second makes the reds, and the third is tried while that one is still busy.
  const std::string script = f.Write(
      // Ten frames in, the campaign's quick swap is still resolving.
      "s.txt", "begin\nwait 1\nsettle\nswap 0 3 1 3\nsettle\nswap 2 1 2 0\nframes 10\nswap 5 3 6 3\nsettle\n");
  const SimResult r = Sim({"play", std::string(MATCH3_SOURCE_DIR) + "/levels/campaign/level01.json", "--board", board,
                           "--script", script});
  ASSERT_EQ(r.status, 0) << r.err;
  // The swap back and the refused drag play the same clip, so only their frames can tell them
  // apart.
  std::vector<nlohmann::json> soft;
  for (const auto& e : r.Events("sound"))
    if (e["clip"] == "swap_back") soft.push_back(e);
  ASSERT_EQ(soft.size(), 2u) << "the swap back, then the refused drag; the matching swap is silent";
  EXPECT_EQ(soft[0]["pitch"], 1.0) << "an even pitch draws no random number";
  const auto moves = r.Events("moves");
  ASSERT_EQ(moves.size(), 2u) << "only the matching swap counts";
  // The second moves event belongs to the matching swap, so a soft sound before it shows that the
  // drag was turned down during the swap and did not wait for its end.
  EXPECT_LT(soft[1]["frame"].get<long>(), moves[1]["frame"].get<long>()) << "refused during that swap";
}

TEST(Play, CampaignLevelsLoopTheirMusicAndVibrateOnAClear) {
  test::SimFiles f;
  const std::string board = f.Write("board.txt",
                                    "B G R Y B G R\nR Y B G R Y B\nB G R Y B G R\nR Y B G R Y B\nB G R Y B G R\n"
                                    "G Y R G B P Y\nR R Y R P B G\n");
  const std::string script = f.Write("s.txt", "begin\nwait 1\nsettle\nswap 2 1 2 0\nsettle\n");
  const SimResult r = Sim({"play", std::string(MATCH3_SOURCE_DIR) + "/levels/campaign/level01.json", "--board", board,
                           "--script", script});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto music = r.Events("music");
  // One event for the whole run: the loop is started once and not again when pieces clear.
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0]["loop"], true);
  for (const auto& e : r.Events("sound")) EXPECT_NE(e["clip"], "music") << "not also as a one-shot";
  const auto haptics = r.Events("haptic");
  ASSERT_FALSE(haptics.empty());
  // Only the first vibration is pinned down, as pieces falling in may clear and add more.
  EXPECT_EQ(haptics[0]["ms"], 20);
}

TEST(Play, BadArgumentsAndFilesGiveOneLineAndExitTwo) {
  test::SimFiles f;
  const std::string script = f.Write("ok.txt", "begin\n");
  const std::string badScript = f.Write("bad.txt", "begin\nhop\n");
  // Three columns by two rows. The message gives the width first, so it must read 3 x 2.
  const std::string small = f.Write("small.txt", "R G B\nG B R\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"play"}, "give a level file"},
      {{"play", kScored, "--seed", "x"}, "--seed takes a whole number"},
      {{"play", kScored, "--dt", "0"}, "--dt takes seconds from 0.001 to 0.1"},
      // Above 0 as a double, but 0 as a frame's float: the clock would stand still.
      {{"play", kScored, "--dt", "1e-46"}, "--dt takes seconds from 0.001 to 0.1"},
      {{"bot", kScored, "--dt", "0.0009"}, "--dt takes seconds from 0.001 to 0.1"},
      {{"monkey", kScored, "--dt", "0.2"}, "--dt takes seconds from 0.001 to 0.1"},
      {{"campaign", "--dt", "1"}, "--dt takes seconds from 0.001 to 0.1"},
      {{"play", kScored, "--script", badScript}, "script line 2: unknown command \"hop\""},
      {{"play", kScored, "--script", script, "--board", small},
       "--board: the layout is 3 x 2, the level's board 8 x 9"},
      {{"play", kScored, "--script", script, "--frobnicate"}, "unknown option \"--frobnicate\""},
  };
  // The message must be found in one single line, so an error may not be followed by a second one
  // that it brought about.
  for (const auto& c : cases) {
    const SimResult r = Sim(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(Bot, PlaysWholeGamesAndSumsThemUp) {
  const SimResult r = Sim({"bot", kScored, "--plays", "3", "--think", "0", "--check", "--json", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Standard output holds the JSON alone; the text report goes to standard error.
  EXPECT_THAT(r.err, HasSubstr("3 games"));
  ASSERT_TRUE(nlohmann::json::accept(r.out)) << r.out;
  const auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["plays"], 3);
  // Entry 1 is the upper end of the interval, which cannot lie below the rate itself, even when
  // all three games are won.
  EXPECT_GE(summary["winRate95"][1].get<double>(), summary["winRate"].get<double>());
  // Games that broke off at the start would also be summed up, so the mean length must show that
  // they were played.
  EXPECT_GT(summary["gameTime"]["mean"].get<double>(), 10.0);
  // This run leaves out --check, so equal scores also show that checking the board does not change
  // the play.
  const SimResult again = Sim({"bot", kScored, "--plays", "3", "--think", "0", "--json", "-"});
  EXPECT_EQ(nlohmann::json::parse(again.out)["score"], summary["score"]);
}

TEST(Play, AStrayTapDoesNotBlockTheNextDragElsewhere) {
  test::SimFiles f;
  // A press and a release with no move between them is a tap. The tapped tile at (1, 7) is no
  // neighbour of (5, 2), so the drag cannot be taken as the second half of a tapped swap. The
  // coordinates suit the board that seed 1 deals: if the fill changes, they need to be chosen
  // anew.
  const std::string tapped = f.Write("tap.txt", "begin\nwait 2\nsettle\npress 1 7\nrelease\nswap 5 2 5 3\nsettle\n");
  const SimResult r = Sim({"play", kScored, "--seed", "1", "--script", tapped, "--check"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(r.Events("score").empty()) << "the drag after the tap swaps and clears its line";
  // Tapping one tile and then its neighbour still swaps the two.
  const std::string taps = f.Write("taps.txt", "begin\nwait 2\nsettle\npress 5 2\nrelease\npress 5 3\nrelease\nsettle\n");
  const SimResult t = Sim({"play", kScored, "--seed", "1", "--script", taps, "--check"});
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_FALSE(t.Events("score").empty());
}

TEST(Play, ABoardThatCanNeverMoveEndsTheGameAsLostAfterThreeShuffles) {
  test::SimFiles f;
  // Two pieces between obstacles: no shuffle can ever give them a move.
  std::string rows;
  // Eight rows of obstacles and the one below make the nine rows the level expects. Both pieces
  // lie side by side in the bottom left corner, where no line of three can form.
  for (int y = 0; y < 8; ++y) rows += "# # # # # # # #\n";
  rows += "R G # # # # # #\n";
  const std::string board = f.Write("walled.txt", rows);
  const std::string script = f.Write("wait.txt", "begin\nwait 30\n");
  const SimResult r = Sim({"play", kScored, "--seed", "1", "--board", board, "--script", script, "--check"});
  ASSERT_EQ(r.status, 0) << r.err;
  int deadlocked = 0, warnings = 0;
  for (const auto& log : r.Events("log")) {
    // A comparison adds 1 when it holds and 0 when not, so both sums count matching events.
    deadlocked += log["text"] == "Board is deadlocked!";
    warnings += log["level"] == "warning";
  }
  // One deadlock on the dealt board and one after each of the three shuffles make four.
  EXPECT_EQ(deadlocked, 4) << "once as dealt, then after each shuffle";
  EXPECT_EQ(warnings, 1);
  const auto result = r.Events("result");
  ASSERT_EQ(result.size(), 1u) << "the game ended";
  EXPECT_EQ(result[0]["winner"], false);
  // All 30 moves are still there, so the loss comes from the deadlock and not from the move count,
  // although the caption speaks of moves.
  EXPECT_EQ(result[0]["movesLeft"], 30);
  bool caption = false;
  for (const auto& label : r.Events("label")) caption |= label["object"] == "GoalText" && label["text"] == "Out of moves!";
  EXPECT_TRUE(caption);
}

TEST(Play, ChecksStartAfreshAfterAReload) {
  test::SimFiles f;
  const std::string board = f.Write("board.txt", test::kTwoFours);
  // The end command closes the first game before reload builds the scene again. Anything the
  // checker still remembered of the old pieces or score would be reported as a broken rule in the
  // second game.
  const std::string script = f.Write("again.txt",
                                     "begin\nwait 1\nsettle\nswap 2 1 2 0\nsettle\nend\nwait 1\nreload\nwait 1\n"
                                     "begin\nwait 1\nsettle\nswap 2 1 2 0\nsettle\n");
  const SimResult r = Sim({"play", kTimed, "--seed", "1", "--board", board, "--script", script, "--check"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Two bombs for each game, which also shows that the given board is laid out again after the
  // reload.
  EXPECT_EQ(r.Events("bomb").size(), 4u) << "the swap scored in both games";
}

TEST(Play, ScriptNumbersThatDoNotFitAreRefusedWithTheirLine) {
  test::SimFiles f;
  // The number is 2 to the power 32 plus 5. Cut to 32 bits it would be 5, and the script would
  // quietly swap (5, 2) with (5, 3).
  const SimResult wrapped = Sim({"play", kScored, "--script", f.Write("a.txt", "begin\nswap 4294967301 2 5 3\n")});
  EXPECT_EQ(wrapped.status, 2);
  EXPECT_THAT(wrapped.err, HasSubstr("script line 2: the coordinate \"4294967301\" is out of range"));
  // A day of game time is counted at the run's own frame step.
  const SimResult day = Sim({"play", kScored, "--dt", "0.1", "--script", f.Write("b.txt", "frames 864001\n")});
  EXPECT_EQ(day.status, 2);
  EXPECT_THAT(day.err, HasSubstr("script line 1: frames takes at most 864000"));
  // A coordinate off the board that fits is still a press off the board.
  const SimResult off = Sim({"play", kScored, "--script", f.Write("c.txt", "begin\nwait 2\npress -5 1000\nrelease\n")});
  EXPECT_EQ(off.status, 0) << off.err;
}

TEST(Bot, ThreadsGiveTheSameGamesInTheSameOrderAndStopAtTheFirstFailure) {
  // A stand-in for a game: its score is its seed; seed 15 breaks a rule and
  // seed 18 throws. Later games finish first, as slow early ones would.
  auto makePlayer = [] {
    return [](uint64_t seed) -> sim::GameResult {
      if (seed == 18) throw std::runtime_error("out of pieces");
      // Seed 10 sleeps 4 milliseconds and seed 14 only 3.2. The subtraction is unsigned, so a seed
      // above 30 would wrap to an enormous sleep; the runs below stop at 21. Seed 18 throws before
      // it sleeps, so it can fail while earlier games are still going.
      std::this_thread::sleep_for(std::chrono::microseconds(200 * (30 - seed)));
      sim::GameResult r;
      r.seed = seed;
      r.score = static_cast<int>(seed);
      if (seed == 15) r.failure = "a piece stands in two cells";
      return r;
    };
  };
  auto run = [&](long plays, long jobs, uint64_t first) {
    std::vector<sim::GameResult> results;
    std::string error;
    long told = 0;
    // A game that fails still makes this return true: its failure is kept in its own result, and
    // the list ends there.
    EXPECT_TRUE(sim::PlayInTurn(first, plays, jobs, makePlayer, [&](long done) { told = done; }, results, error));
    // Threads may have finished games beyond the first failure, which are counted as progress but
    // left out of the results, so the count can be the larger one.
    EXPECT_GE(told, static_cast<long>(results.size())) << "progress reaches every game";
    std::string out;
    for (const auto& r : results) out += std::to_string(r.seed) + (r.failure ? "! " + *r.failure + " " : " ");
    return out;
  };
  for (long jobs : {1L, 3L, 8L}) {
    // With eight jobs there are more threads than games, and each game must still be played once.
    EXPECT_EQ(run(5, jobs, 0), "0 1 2 3 4 ") << jobs;
    // Seed 18 is in this range too and fails at once, but seed 15 comes first in order and must be
    // the failure that is told.
    EXPECT_EQ(run(12, jobs, 10), "10 11 12 13 14 15! a piece stands in two cells ") << jobs;
    EXPECT_EQ(run(4, jobs, 17), "17 18! the game stopped on an error: out of pieces ") << jobs;
  }
}

TEST(Bot, ALevelThatCannotBeBegunIsABadLevel) {
  test::SimFiles f;
  std::ifstream in(kScored);
  std::string level((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string binding = "GameManager.BeginGame";
  // Each search starts from the beginning again. That ends because the replacement does not
  // contain the name searched for.
  for (size_t at = level.find(binding); at != std::string::npos; at = level.find(binding))
    level.replace(at, binding.size(), "GameManager.ReloadScene");
  // The copy must come before the write below: it makes the levels/test folder, and Write creates
  // no folders and reports no failure.
  std::filesystem::copy(std::string(MATCH3_SOURCE_DIR) + "/levels", f.dir / "levels",
                        std::filesystem::copy_options::recursive);
  const std::string file = f.Write("levels/test/unbegun.json", level);
  const SimResult r = Sim({"bot", file, "--plays", "2", "--think", "0"});
  // Status 2 puts the blame on the input, as with a bad argument, where 3 would mean a broken rule
  // during play.
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr(": objects: expected a control bound to GameManager.BeginGame, found none"));
}

namespace {

const std::string kCampaign = std::string(MATCH3_SOURCE_DIR) + "/levels/campaign/campaign.json";

// Only a regular file, or none, may hold the progress: anything else at the
// path is refused before anything is read, moved or written.
TEST(Play, ASavePathThatIsNoRegularFileIsRefusedAndLeftAsItIs) {
  test::SimFiles f;
  const std::string script = f.Write("none.txt", "");
  const std::filesystem::path folder = f.dir / "Documents", fifo = f.dir / "fifo", device = f.dir / "null";
  // The folder has to be there before the letter, as Write does not make one.
  std::filesystem::create_directories(folder);
  f.Write("Documents/letter.txt", "mine");
  // Opening a FIFO for reading blocks until someone writes to it, so a command that opened the
  // path before looking at its kind would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The link is judged by what it leads to, so it is refused as a device.
  std::filesystem::create_symlink("/dev/null", device);
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {folder, "it is a folder, not a file"},
      {fifo, "it is a FIFO, not a regular file"},
      {device, "it is a device, not a regular file"},
  };
  for (const auto& [path, why] : cases) {
    const SimResult r = Sim({"play", "--campaign", kCampaign, "--save", path.string(), "--script", script});
    EXPECT_EQ(r.status, 2) << path;
    // The whole of standard error is compared, so no warning may come before or after the refusal.
    EXPECT_EQ(r.err, "match3-sim play: cannot keep the progress in " + path.string() + ": " + why + "\n");
  }
  EXPECT_EQ(test::ReadAll((folder / "letter.txt").string()), "mine");
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(f.dir)) files.push_back(e.path().filename().string());
  // A folder is listed in no set order. The listing does not go into Documents, whose letter is
  // checked above.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Documents", "fifo", "none.txt", "null"})) << "nothing set aside or made";
}

// A save holding a byte that is not UTF-8 (a Latin-1 "é") is set aside with a
// warning that quotes it escaped, so the warning fits the JSON trace.
TEST(Play, AWarningAboutASaveOfAnyBytesGoesIntoTheTrace) {
  test::SimFiles f;
  // The hex escape ends at the "t" because that is no hex digit. In UTF-8 the byte E9 must be
  // followed by continuation bytes, so reading fails at the "t", and the text last read ends with
  // it. The closing brace is left out as well.
  const std::string save = f.Write("progress.json", "{\"game\": \"m\xe9tch3\"");
  const SimResult r = Sim({"play", "--campaign", kCampaign, "--save", save, "--script", f.Write("none.txt", "")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Events parses each line of the trace, so a raw byte in the warning would throw here.
  const std::vector<nlohmann::json> logs = r.Events("log");
  std::string warning;
  for (const nlohmann::json& j : logs)
    if (j["level"] == "warning") warning = j["text"];
  // The doubled backslash stands for one, so the warning must hold the four characters of the
  // escape in place of the byte.
  EXPECT_THAT(warning, HasSubstr("last read: '\"m\\xe9t'")) << warning;
  EXPECT_THAT(warning, HasSubstr("It was kept as " + save + ".bad"));
  // The file set aside keeps the raw byte: only the warning is escaped.
  EXPECT_EQ(test::ReadAll(save + ".bad"), "{\"game\": \"m\xe9tch3\"");
}

}  // namespace
