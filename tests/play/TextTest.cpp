/*
 * Holds the parsers of game scripts and board text to their results and their exact error
 * messages. Good input is parsed and the commands or cells are read back; board text is also
 * formatted again and compared with what went in. Bad input comes from tables that pair a text
 * with its whole message, so a change of wording in a parser fails here. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/BoardText.h"
#include "play/Script.h"

using namespace m3;
using namespace m3::play;

TEST(Script, ParsesEveryCommandAndSkipsComments) {
  const auto parsed = ParseScript("# a game\nbegin\n  swap 3 4 3 5  # up\nwait 1.5\nframes 2\npress 1 2\nenter 2 2\n"
                                  "release\nsettle\ndump\nend\nreload\nshuffle\ndeadlock\n");
  ASSERT_TRUE(parsed) << parsed.error();
  const std::vector<ScriptCommand>& c = *parsed;
  // The text has fourteen lines, but the comment line makes no command. The assertion stops the
  // test before c[12] could be read out of bounds.
  ASSERT_EQ(c.size(), 13u);
  EXPECT_EQ(c[0].kind, ScriptKind::Begin);
  EXPECT_EQ(c[1].kind, ScriptKind::Swap);
  EXPECT_EQ(c[1].line, 3);
  EXPECT_EQ((std::vector<int>{c[1].x1, c[1].y1, c[1].x2, c[1].y2}), (std::vector<int>{3, 4, 3, 5}));
  EXPECT_DOUBLE_EQ(c[2].seconds, 1.5);
  EXPECT_EQ(c[3].frames, 2);
  EXPECT_EQ(c[12].kind, ScriptKind::Deadlock);
}

TEST(Script, BadLinesNameTheLineAndWhatWasExpected) {
  // Inputs are std::string so that one can hold a NUL, with its length given. 4294967301 is 2^32 +
  // 5, which would wrap to a valid-looking 5 in 32 bits. The limit on frames is 86400 * 60 =
  // 5184000.
  const std::pair<std::string, std::string> cases[] = {
      {"begin\njump 1 2", "script line 2: unknown command \"jump\""},
      {"swap 1 2 3", "script line 1: expected \"swap X1 Y1 X2 Y2\""},
      {"press 1 x", "script line 1: expected a whole number, found \"x\" in \"press X Y\""},
      {"wait -1", "script line 1: expected seconds (0 or more), found \"-1\""},
      {"wait soon", "script line 1: expected seconds (0 or more), found \"soon\""},
      {"frames -3", "script line 1: frames takes a count of 0 or more"},
      {"release now", "script line 1: expected \"release\""},
      // Numbers that do not fit are refused, not wrapped or waited out.
      {"begin\nswap 4294967301 2 5 3", "script line 2: the coordinate \"4294967301\" is out of range (-2147483648 to 2147483647)"},
      {"press 1 -99999999999999999999999", "script line 1: the coordinate \"-99999999999999999999999\" is out of range (-2147483648 to 2147483647)"},
      {"wait 1e300", "script line 1: wait takes at most 86400 seconds (a day of game time), found 1e300"},
      {"frames 9223372036854775807", "script line 1: frames takes at most 5184000 (a day of game time), found 9223372036854775807"},
      {"frames 99999999999999999999", "script line 1: frames takes at most 5184000 (a day of game time), found 99999999999999999999"},
      {"level 99999999999", "script line 1: the level number \"99999999999\" is out of range (1 to 2147483647)"},
      {"level -99999999999", "script line 1: levels are numbered from 1"},
      // What the script holds is shown on one line, a terminal escape or a NUL included.
      {"begin\x1b[31m", "script line 1: unknown command \"begin\\x1b[31m\""},
      {std::string("beg\0in", 6), "script line 1: unknown command \"beg\\x00in\""},
  };
  for (auto& [script, message] : cases) {
    const auto parsed = ParseScript(script);
    EXPECT_FALSE(parsed) << script;
    EXPECT_EQ(parsed.error(), message) << script;
  }
}

TEST(Script, ReadsWhatWasMeantWhateverTheLineEndsAndTheFrameStep) {
  // Lone carriage returns end lines as well.
  const auto lines = ParseScript("begin\rwait 1\r\nframes 2\r");
  ASSERT_TRUE(lines) << lines.error();
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[2].line, 3);
  // A wait too short for a double is no wait at all, not a bad number.
  const auto tiny = ParseScript("wait 1e-310");
  ASSERT_TRUE(tiny) << tiny.error();
  EXPECT_LT((*tiny)[0].seconds, 1e-300);
  // A day at the simulator's float step of 1/60 is 5,184,000 frames.
  EXPECT_TRUE(ParseScript("frames 5184000", 1.0f / 60.0f));
  // As a float, 1/60 is slightly too large, and 86400 divided by it is about 5183999.73. Cutting
  // that down to a whole number would wrongly refuse the 5184000 accepted above.
  EXPECT_FALSE(ParseScript("frames 5184001", 1.0f / 60.0f));
  EXPECT_EQ(ParseScript("frames 8640001", 0.01f).error(),
            "script line 1: frames takes at most 8640000 (a day of game time), found 8640001");
}

TEST(BoardTextFormat, RoundTripsEveryKindOfCell) {
  const std::string text = "R G- B| Y+\n* @ @1 .\n# .:2 R:1 W\n[R] [G|]:2 [*] [@1]\n";
  const auto parsed = ParseBoardText(text);
  ASSERT_TRUE(parsed) << parsed.error();
  const BoardText& board = *parsed;
  EXPECT_EQ(board.width, 4);
  EXPECT_EQ(board.height, 4);
  // Here y counts up from the bottom: of four rows the first is y = 3, and the third, with its
  // \"#\", is y = 1.
  EXPECT_EQ(board.at(0, 3).color, MatchValue::Red) << "the first row is the top row";
  EXPECT_EQ(board.at(1, 3).kind, CellText::Kind::Bomb);
  EXPECT_EQ(board.at(1, 3).bomb, BombType::Row);
  EXPECT_EQ(board.at(0, 1).kind, CellText::Kind::Obstacle);
  EXPECT_EQ(board.at(1, 1).breakable, 2);
  EXPECT_EQ(board.at(1, 1).kind, CellText::Kind::Empty);
  EXPECT_EQ(board.at(2, 2).collectible, 1);
  // A bare \"@\" names no template and gives -1, which keeps it apart from any number written
  // after the sign.
  EXPECT_EQ(board.at(1, 2).collectible, -1);
  EXPECT_FALSE(board.at(0, 3).caged);
  EXPECT_TRUE(board.at(0, 0).caged);
  EXPECT_EQ(board.at(1, 0).bomb, BombType::Column) << "a cage holds any piece";
  EXPECT_EQ(board.at(1, 0).breakable, 2) << "on a breakable tile, the hits follow the cage";
  // Equality covers the cells not looked at above as well, such as \"Y+\" and \"W\", and the line
  // break at the end.
  EXPECT_EQ(FormatBoardText(board), text);
}

TEST(BoardTextFormat, BadTextSaysWhereAndWhy) {
  // Rows and cells in the messages count from 1, rows from the top, and the first row sets the
  // width. An unclosed \"[R\" is not taken as a cage, so its bracket is reported as a colour
  // letter. A lone carriage return ends a row.
  const std::pair<const char*, const char*> cases[] = {
      {"R G\nR", "row 2 has 1 cells, the first row 2"},
      {"R  G", "row 1: cells are separated by single spaces"},
      {"R X", "row 1, cell 2 \"X\": unknown colour letter 'X' (one of B C G I M P O R T Y W)"},
      {"R R/", "row 1, cell 2 \"R/\": unknown bomb mark '/' (one of - | +)"},
      {"#:2", "row 1, cell 1 \"#:2\": an obstacle cannot also be a breakable tile"},
      {"R:x", "row 1, cell 1 \"R:x\": expected a number of hits after ':'"},
      {"R:0", "row 1, cell 1 \"R:0\": expected 1 to 9 hits after ':'"},
      {".:10", "row 1, cell 1 \".:10\": expected 1 to 9 hits after ':'"},
      {"@a", "row 1, cell 1 \"@a\": expected a template number after '@'"},
      {"[.]", "row 1, cell 1 \"[.]\": a cage holds a piece"},
      {"[R", "row 1, cell 1 \"[R\": unknown colour letter '[' (one of B C G I M P O R T Y W)"},
      {"[R]:x", "row 1, cell 1 \"[R]:x\": expected a number of hits after ':'"},
      // A letter beyond ASCII is named whole, not by its first byte.
      {"R \xc3\xa9", "row 1, cell 2 \"\xc3\xa9\": unknown colour letter '\xc3\xa9' (one of B C G I M P O R T Y W)"},
      {"R G\rG", "row 2 has 1 cells, the first row 2"},
      {"", "the board text has no rows"},
  };
  for (auto& [text, message] : cases) {
    const auto parsed = ParseBoardText(text);
    EXPECT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), message) << text;
  }
}
