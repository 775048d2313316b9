/*
 * Checks how the board finds lines of equal pieces, on small hand-drawn layouts that need no
 * frames to run. Each test draws a grid, asks for matches from one cell, from a list of pieces or
 * over the whole board, and compares the cells found. Results are mostly compared as text in list
 * order, so a change in search order fails here even when the same pieces are found. The order
 * matters to callers as well, because the corner test judges a match by the piece that leads its
 * list. In layouts the first text row is the top of the board, and y counts up from the last row.
 */
#include <gtest/gtest.h>

#include "board/Board.h"
#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

// Cells of a list as "x,y x,y ...".
std::string Cells(const PieceList& list) {
  // Keeps the list's order and duplicates, and prints a null entry as "-", so each of these shows
  // up in a comparison.
  std::string s;
  for (const auto& p : list) {
    if (!s.empty()) s += ' ';
    s += p ? std::to_string(p->xIndex) + "," + std::to_string(p->yIndex) : "-";
  }
  return s;
}

}  // namespace

TEST(MatchFinding, ThreeByThreeFindsALineOnlyFromItsMiddle) {
  BoardScene scene(3, 3);
  scene.Layout(
      "G B G\n"
      "R R R\n"
      "B G B\n");
  // The expected sizes here and in the next test fit a one-way walk that gathers at most one piece
  // fewer than the board's longer side. On 3x3 that is two pieces from either end, short of the
  // minimum of three. The middle joins both directions: itself, then right, then left.
  EXPECT_TRUE(BoardProbe::FindHorizontalMatches(*scene.board, 0, 1).empty());
  EXPECT_TRUE(BoardProbe::FindHorizontalMatches(*scene.board, 2, 1).empty());
  EXPECT_EQ(Cells(BoardProbe::FindHorizontalMatches(*scene.board, 1, 1)), "1,1 2,1 0,1");
  EXPECT_EQ(Cells(scene.board->FindAllMatches()), "1,1 2,1 0,1");
}

TEST(MatchFinding, WholeRowFromItsEndStopsShortOnASquareBoard) {
  // From column 0, 8 rows give 7 pieces and 9 rows give all 8. From column 3 the two directions
  // together cover the row even on the square board.
  struct Case {
    int height, startX;
    size_t horizontal;
  } cases[] = {{8, 0, 7}, {8, 3, 8}, {9, 0, 8}};
  for (const Case& c : cases) {
    BoardScene scene(8, c.height);
    std::string text;
    // Rows are written from the top down, so y == 0 comes last and puts the reds in the bottom
    // row.
    for (int y = c.height - 1; y >= 0; --y) text += y == 0 ? "R R R R R R R R\n" : ". . . . . . . .\n";
    scene.Layout(text);
    EXPECT_EQ(BoardProbe::FindHorizontalMatches(*scene.board, c.startX, 0).size(), c.horizontal)
        << c.height << " rows from column " << c.startX;
    // The searches from different cells overlap, yet each piece may be listed only once: 8, not
    // more.
    EXPECT_EQ(scene.board->FindAllMatches().size(), 8u);
  }
}

TEST(MatchFinding, EachLineMustReachThreeByItself) {
  struct Case {
    int x;
    const char* layout;
    const char* expected;
  } cases[] = {
      // Two across and one down from the start at (0,1): no line either way.
      {0, "B G B G\nR R G B\nR B G Y\n", ""},
      // Two to the right and one below: the row is the match, the pair is not.
      {0, "B G B G\nR R R B\nR B G Y\n", "0,1 1,1 2,1"},
      // A cross through (1,1): the row first, then the column's new pieces.
      {1, "B R B G\nR R R B\nG R G Y\n", "1,1 2,1 0,1 1,2 1,0"},
  };
  for (const Case& c : cases) {
    BoardScene scene(4, 3);
    scene.Layout(c.layout);
    EXPECT_EQ(Cells(scene.board->FindMatchesAt(c.x, 1)), c.expected) << c.layout;
  }
}

TEST(MatchFinding, CollectiblesAndWildMatchNothingElse) {
  BoardScene scene(5, 3);
  scene.Layout(
      "W W W B G\n"
      "R @ R G B\n"
      "R W R B G\n");
  // The column does not help either: the two reds at (0, 0) and (0, 1) end at a wild piece, which
  // does not extend them to three.
  EXPECT_TRUE(scene.board->FindMatchesAt(0, 1).empty());  // R @ R is no line.
  EXPECT_TRUE(scene.board->FindMatchesAt(1, 1).empty());  // A collectible starts no match.
  // Column 1 reads W, @, W from the bottom up, so the wild piece finds no partner.
  EXPECT_TRUE(BoardProbe::FindVerticalMatches(*scene.board, 1, 0).empty());
  EXPECT_EQ(Cells(scene.board->FindAllMatches()), "0,2 1,2 2,2");
}

TEST(MatchFinding, ListSearchUsesEachPiecesRecordedCell) {
  BoardScene scene(4, 4);
  scene.Layout(
      ". . . .\n"
      "G . . .\n"
      "G . . .\n"
      "G R R R\n");
  GamePiece* top = scene.At(0, 2);
  GamePiece* right = scene.At(3, 0);
  // The null entry is skipped. The piece at (0, 2) brings its column downwards, then the one at
  // (3, 0) brings its row leftwards.
  EXPECT_EQ(Cells(scene.board->FindMatchesAt(PieceList{top, nullptr, right})), "0,2 0,1 0,0 3,0 2,0 1,0");
  EXPECT_TRUE(scene.board->FindMatchesAt(PieceList{}).empty());
}

TEST(MatchFinding, AllOfAColourInColumnOrder) {
  BoardScene scene(3, 2);
  scene.Layout(
      "R . G\n"
      "G R R\n");
  EXPECT_EQ(Cells(scene.board->FindAllMatchValue(MatchValue::Red)), "0,1 1,0 2,0");
  EXPECT_TRUE(scene.board->FindAllMatchValue(MatchValue::Blue).empty());
}

TEST(MatchFinding, ColourAndTemplateOfAMatch) {
  BoardScene scene(3, 1);
  scene.Layout("G R @\n");
  EXPECT_EQ(BoardProbe::FindMatchValue({}), MatchValue::None);
  // The leading null is passed over, and red decides because it is listed before green.
  EXPECT_EQ(BoardProbe::FindMatchValue({nullptr, scene.At(1, 0), scene.At(0, 0)}), MatchValue::Red);
  EXPECT_EQ(BoardProbe::FindMatchValue({scene.At(2, 0)}), MatchValue::None);
  const auto& rows = scene.board->rowBombPrefabs;
  EXPECT_FALSE(BoardProbe::FindGamePieceByMatchValue(rows, MatchValue::None));
  EXPECT_FALSE(BoardProbe::FindGamePieceByMatchValue(rows, MatchValue::Teal));
  EXPECT_EQ(BoardProbe::FindGamePieceByMatchValue(rows, MatchValue::Yellow).get(), scene.templates["Y-"]);
}

TEST(MatchFinding, CornerDependsOnWhichPieceLeadsTheList) {
  BoardScene scene(4, 4);
  scene.Layout(
      ". . . .\n"
      "R . . .\n"
      "R . . .\n"
      "R R R .\n");
  const PieceList fromCorner = scene.board->FindMatchesAt(0, 0);
  ASSERT_EQ(fromCorner.size(), 5u);
  EXPECT_EQ(fromCorner[0].get(), scene.At(0, 0));
  EXPECT_TRUE(BoardProbe::IsCornerMatch(fromCorner));
  // Led by the far end of the horizontal arm, the other pieces share its row
  // or no line with it.
  PieceList fromEnd{scene.At(2, 0)};
  // Same five pieces, with only the leader changed.
  for (auto& p : fromCorner)
    if (p.get() != scene.At(2, 0)) fromEnd.push_back(p);
  EXPECT_FALSE(BoardProbe::IsCornerMatch(fromEnd));
  EXPECT_FALSE(BoardProbe::IsCornerMatch(BoardProbe::FindHorizontalMatches(*scene.board, 1, 0)));
  // Three pieces suffice once the null is skipped: (0, 2) shares the leader's column and (1, 0)
  // its row. They need not be adjacent, as (0, 1) is absent.
  EXPECT_TRUE(BoardProbe::IsCornerMatch({nullptr, scene.At(0, 0), scene.At(0, 2), scene.At(1, 0)}));
}
