/*
 * Pins down the list functions that treat piece lists as ordered sets: entries match by identity,
 * results drop duplicates and keep the order of first appearance, and destroyed or empty refs all
 * count as the same absent value. The fixture supplies three live pieces and two destroyed ones.
 */
#include "board/PieceList.h"

#include <gtest/gtest.h>

#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

struct PieceLists : ::testing::Test {
  BoardScene scene{4, 1};
  Ref<GamePiece> a, b, c, gone1, gone2;
  void SetUp() override {
    scene.Layout("R G B Y\n");
    a = scene.At(0, 0);
    b = scene.At(1, 0);
    c = scene.At(2, 0);
    gone1 = scene.At(3, 0);
    // Takes over the Y piece's cell, giving a second, distinct piece to destroy.
    gone2 = scene.Put("P", 3, 0);
    scene.engine.world().Destroy(&gone1->gameObject());
    scene.engine.world().Destroy(&gone2->gameObject());
    // Destroyed pieces stay readable until the frame ends; without this step both refs would still
    // count as present.
    scene.run.Frame();
  }
};

}  // namespace

TEST_F(PieceLists, AbsentEntriesAreOneValueAndCountTowardsLength) {
  const PieceList list{a, gone1, Ref<GamePiece>(), gone2};
  EXPECT_EQ(list.size(), 4u);
  EXPECT_FALSE(IsPresent(gone1));
  EXPECT_TRUE(ListContains(list, nullptr));
  // A union keeps one absent entry.
  EXPECT_EQ(ListUnion(list, {}), (PieceList{a, nullptr}));
}

TEST_F(PieceLists, UnionIntersectionAndDifferenceKeepTheFirstListsOrder) {
  const PieceList first{c, a, gone1, a};
  const PieceList second{b, a, nullptr, b};
  EXPECT_EQ(ListUnion(first, second), (PieceList{c, a, nullptr, b}));
  EXPECT_EQ(ListIntersection(first, second), (PieceList{a, nullptr}));
  EXPECT_EQ(ListDifference(first, second), (PieceList{c}));
  EXPECT_EQ(ListDifference(second, first), (PieceList{b}));
  // Every result is new: the arguments are left alone.
  EXPECT_EQ(first.size(), 4u);
}

TEST_F(PieceLists, IdentityNotColourDecides) {
  GamePiece* twin = scene.Put("R", 1, 0);  // Same colour as a, another piece.
  EXPECT_FALSE(ListContains({a}, twin));
  EXPECT_EQ(ListUnion({a}, {twin}).size(), 2u);
}
