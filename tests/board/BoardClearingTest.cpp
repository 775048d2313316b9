/*
 * Checks how pieces leave the board: which bomb a match earns, which cells a bomb reaches, and
 * what one clearing pass does to pieces, tiles, collectibles, effects, score and time. Each test
 * lays out a small board as text, calls one board step directly, and then compares the dumped
 * board, the event log or single fields. The grid changes within the call, but destroyed objects
 * last until the frame ends, so tests that look at objects run a frame first. In a layout the last
 * line is row 0, and cells are given as x, y.
 */
#include <gtest/gtest.h>

#include "board/Board.h"
#include "game/GameManager.h"
#include "game/LevelGoal.h"
#include "pieces/TimeBonus.h"
#include "tests/board/BoardFixture.h"

using namespace m3;
using namespace m3::test;

namespace {

// Keeps the order of the cells, which matters because the first piece of a match can decide its
// bomb.
PieceList Pieces(const BoardScene& scene, std::initializer_list<std::pair<int, int>> cells) {
  PieceList list;
  for (auto [x, y] : cells) list.emplace_back(scene.At(x, y));
  return list;
}

}  // namespace

// Each case hands DropBomb a match and a swap direction and expects the key of the bomb made, or
// none. Four in a line give a row bomb after a horizontal swap and a column bomb after a vertical
// one; for five, the shape decides between a colour bomb and an adjacent bomb.
TEST(BombMaking, TheMatchAndTheSwapDecideTheBomb) {
  BoardScene scene(6, 6);
  scene.Layout(
      ". . . . . .\n"
      "R . . . . .\n"
      "R . . . . .\n"
      "R R R . . .\n"
      "G G G G G .\n"
      "B B B B . @\n");
  const PieceList three = Pieces(scene, {{0, 2}, {1, 2}, {2, 2}});
  const PieceList four = Pieces(scene, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  const PieceList five = Pieces(scene, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}});
  // The column 0,2 to 0,4 and the row 0,2 to 2,2 share their corner, so the match holds 3 + 3 - 1
  // = 5 pieces.
  const PieceList corner = scene.board->FindMatchesAt(0, 2);
  const PieceList collectibleFirst = Pieces(scene, {{5, 0}, {0, 0}, {1, 0}, {2, 0}});
  struct Case {
    const char* name;
    PieceList match;
    Vec2 swap;
    const char* bomb;
  } cases[] = {
      {"three", three, {1, 0}, nullptr},
      {"four, horizontal swap", four, {-1, 0}, "B-"},
      {"four, vertical swap", four, {0, 1}, "B|"},
      {"five straight", five, {1, 0}, "*"},
      {"five turning a corner", corner, {0, -1}, "R+"},
      {"led by a collectible", collectibleFirst, {1, 0}, nullptr},
  };
  ASSERT_EQ(corner.size(), 5u);
  for (const Case& c : cases) {
    // The bombs are made on 3,4, an empty cell away from all the matches, and each is destroyed
    // before the next case.
    GameObject* bomb = scene.board->DropBomb(3, 4, c.swap, c.match);
    if (!c.bomb) {
      EXPECT_EQ(bomb, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(bomb, nullptr) << c.name;
    EXPECT_EQ(KeyOf(bomb->GetComponent<GamePiece>()), c.bomb) << c.name;
    scene.engine.world().Destroy(bomb);
  }
  // A colour without a template of the kind earns nothing.
  scene.At(0, 0)->matchValue = MatchValue::Teal;
  // The list still points at the piece recoloured above, so its first entry is now teal.
  EXPECT_EQ(scene.board->DropBomb(0, 0, {1, 0}, four), nullptr);
}

TEST(BombMaking, MadeBombShowsOnItsCellButEntersTheGridOnlyWhenActivated) {
  BoardScene scene(3, 3);
  scene.Layout(". . .\n. R .\n. . .\n");
  GamePiece* matched = scene.At(1, 1);
  // The red piece keeps its grid cell while the bomb already stands there with its board and index
  // set. A clear can thus remove the matched piece without touching the bomb.
  GameObject* bomb = scene.board->MakeBomb(scene.templates["G|"], 1, 1);
  ASSERT_NE(bomb, nullptr);
  auto* piece = bomb->GetComponent<Bomb>();
  EXPECT_EQ(bomb->position(), (Vec3{1, 1, 0}));
  EXPECT_EQ(bomb->parent(), scene.boardObject);
  EXPECT_EQ(piece->board.get(), scene.board);
  EXPECT_EQ(piece->xIndex, 1);
  EXPECT_EQ(scene.At(1, 1), matched);
  scene.board->ActivateBomb(bomb);
  EXPECT_EQ(scene.At(1, 1), piece);
  // Off the board it leaves the grid alone.
  bomb->SetPosition({-1.5f, 1, 0});
  // The bomb's cell is taken from its position, and an x of -1.5 is outside the board however it
  // is rounded.
  scene.board->ActivateBomb(bomb);
  EXPECT_EQ(scene.At(1, 1), piece);
  // Column 3 is one past the last of a board three wide; an empty prefab likewise makes no bomb.
  EXPECT_EQ(scene.board->MakeBomb(scene.templates["G|"], 3, 0), nullptr);
  EXPECT_EQ(scene.board->MakeBomb(Prefab(), 0, 0), nullptr);
}

TEST(BombAreas, AdjacentBombReachesFourSixOrNineCells) {
  BoardScene scene(5, 5);
  scene.Layout(
      "G B G B G\n"
      "B G B G B\n"
      "G B G B G\n"
      "B G B G B\n"
      "G B G B G\n");
  // With a reach of 1 the square is cut off at the board's edges: 2 x 2 in a corner, 3 x 2 on an
  // edge, 3 x 3 inside.
  EXPECT_EQ(BoardProbe::GetAdjacentPieces(*scene.board, 0, 0, 1).size(), 4u);
  EXPECT_EQ(BoardProbe::GetAdjacentPieces(*scene.board, 2, 0, 1).size(), 6u);
  EXPECT_EQ(BoardProbe::GetAdjacentPieces(*scene.board, 2, 2, 1).size(), 9u);
  EXPECT_EQ(BoardProbe::GetRowPieces(*scene.board, 4).size(), 5u);
  EXPECT_EQ(BoardProbe::GetColumnPieces(*scene.board, 0).size(), 5u);
}

TEST(BombAreas, EmptyCellsInASquareCountOnceInTheBlast) {
  BoardScene scene(5, 5);
  scene.Layout(
      "G B G B G\n"
      "B . B G B\n"
      "G B R+ B G\n"
      "B G . # B\n"
      "G B G B G\n");
  EXPECT_EQ(BoardProbe::GetAdjacentPieces(*scene.board, 2, 2, 1).size(), 9u);  // Three absent entries.
  // The absent entries are 1,3 and 2,1 and the obstacle's cell 3,1. The blast merges its lists
  // without duplicates, so these three become one.
  const PieceList bombed = scene.board->GetBombedPieces({scene.At(2, 2)});
  EXPECT_EQ(bombed.size(), 7u);  // Six pieces and one absent entry.
  EXPECT_TRUE(ListContains(bombed, nullptr));
  // Row and column areas list only present pieces.
  EXPECT_EQ(BoardProbe::GetColumnPieces(*scene.board, 2).size(), 4u);
}

TEST(ClearingPass, MatchedColumnBombFiresTheRowBombButNotTheBombOnlyTheRowReaches) {
  BoardScene scene(5, 5);
  scene.Layout(
      "G B * B G\n"
      "B G B G B\n"
      "G B R- G B+\n"
      "B G B G B\n"
      "G B R| B G\n");
  PieceList pieces{scene.At(2, 0)};
  // The list is passed by reference and grows to everything the pass cleared; the result names the
  // columns that lost pieces.
  const std::vector<int> columns = scene.board->ClearingPass(pieces);
  scene.run.Frame();
  // The colour bomb in the column and the adjacent bomb in the row are
  // cleared without any effect of their own.
  EXPECT_EQ(scene.Dump(),
            "G B . B G\n"
            "B G . G B\n"
            ". . . . .\n"
            "B G . G B\n"
            "G B . B G\n");
  // Columns stand in the order they were first met: 2 from the column bomb, then the others from
  // the row bomb, not sorted.
  EXPECT_EQ(columns, (std::vector<int>{2, 0, 1, 3, 4}));
  // Five cells in the column and five in the row, less the shared cell 2,2.
  EXPECT_EQ(pieces.size(), 9u);
}

// The look of a clear: a piece's effect may wear its picture, each bomb that
// goes off shows its blast (a line bomb's over its whole line), and only a
// big blast shakes the camera.
TEST(ClearingPass, EffectsWearThePiecesLookBlastsSpanTheirLinesAndBigOnesShake) {
  BoardScene scene(5, 5);
  scene.Layout(
      "G B G B G\n"
      "B G B G B\n"
      "G B R- G B+\n"
      "B G B G B\n"
      "G B R| B G\n");
  auto* manager = scene.engine.world().FindWithTag("ParticleManager")->GetComponent<ParticleManager>();
  auto picture = [](const char* name) { return std::make_shared<const Sprite>(Sprite{name, name}); };
  auto effect = [&](const char* name, SpriteRef sprite) {
    GameObject* t = scene.engine.world().CreateTemplate(name);
    t->AddComponent<SpriteRenderer>()->sprite = std::move(sprite);
    return Prefab(t);
  };
  // This effect has no picture of its own, which leaves room for it to wear that of the piece it
  // clears.
  manager->bombFXPrefab = effect("pop", nullptr);
  manager->rowBlastFXPrefab = effect("beam", picture("beam"));
  manager->columnBlastFXPrefab = effect("beam", picture("beam"));
  manager->blastShake = 0.2f;
  scene.At(2, 2)->GetComponent<SpriteRenderer>()->sprite = picture("rowBomb");
  // Finds spawned effects by the name they share with their template.
  auto spawned = [&](const char* name) {
    std::vector<SpriteRenderer*> found;
    scene.engine.world().VisitScene([&](GameObject& o) {
      if (o.name == name) found.push_back(o.GetComponent<SpriteRenderer>());
      return true;
    });
    return found;
  };
  PieceList pieces{scene.At(2, 0)};
  scene.board->ClearingPass(pieces);
  const auto beams = spawned("beam");
  ASSERT_EQ(beams.size(), 2u) << "the column bomb's and the row bomb's";
  // The column's beam comes first, one cell wide and five high; the row's is five wide and one
  // high.
  EXPECT_EQ(beams[0]->scale, (Vec2{1, 5}));
  EXPECT_EQ(beams[1]->scale, (Vec2{5, 1}));
  bool worePicture = false;
  for (SpriteRenderer* pop : spawned("pop")) worePicture = worePicture || (pop->sprite && pop->sprite->name == "rowBomb");
  EXPECT_TRUE(worePicture);
  scene.run.Frame();
  EXPECT_EQ(scene.camera->shakeOffset(), Vec2{}) << "two line bombs are no big blast";

  // This blast clears nine pieces, as the two line bombs did together, so the number cleared is
  // not what makes the camera shake.
  BoardScene big(3, 3);
  big.Layout("G B G\nB R+ B\nG B G\n");
  auto* bigManager = big.engine.world().FindWithTag("ParticleManager")->GetComponent<ParticleManager>();
  bigManager->blastShake = 0.2f;
  PieceList square{big.At(1, 1)};
  big.board->ClearingPass(square);
  big.run.Frame();
  EXPECT_NE(big.camera->shakeOffset(), Vec2{}) << "an adjacent bomb shakes";
}

TEST(ClearingPass, ProtectedCollectibleSurvivesABlastAndOthersAreCollected) {
  BoardScene scene(5, 3);
  scene.Layout(
      "G B G B G\n"
      "R- @ B @1 G\n"
      "B @2 G @ B\n");
  // Set by hand so that the drop can be counted: the row bomb takes @1 at 3,1 and the bottom row
  // gives up @ at 3,0, which leaves 4 - 2 = 2.
  scene.board->collectibleCount = 4;
  PieceList pieces{scene.At(0, 1)};
  scene.board->ClearingPass(pieces);
  scene.run.Frame();
  // The bottom row's @ is due whatever the list; @2 is never collected there.
  EXPECT_EQ(scene.Dump(),
            "G B G B G\n"
            ". @ . . .\n"
            "B @2 G . B\n");
  EXPECT_EQ(scene.board->collectibleCount, 2);
}

TEST(ClearingPass, HitsBreakableTilesUnderClearedPiecesAndActivatesTheSwapsBombs) {
  BoardScene scene(4, 2);
  scene.Layout(
      "B G B G:2\n"
      "R:2 R:1 R .:1\n");
  PieceList pieces = scene.board->FindMatchesAt(0, 0);
  GameObject* bomb = scene.board->MakeBomb(scene.templates["R-"], 1, 0);
  // The pass activates this bomb only after clearing the match. Entered in the grid earlier, it
  // would stand in a cell that is about to be cleared.
  scene.board->clickedTileBomb = bomb;
  scene.board->ClearingPass(pieces);
  EXPECT_EQ(scene.At(1, 0), bomb->GetComponent<GamePiece>());
  // The reference is dropped once used, so a later pass does not activate the same bomb again.
  EXPECT_FALSE(scene.board->clickedTileBomb);
  scene.run.Seconds(0.3);
  // The tile under the bomb broke through and is normal now; no piece was
  // cleared on the two tiles at the right.
  EXPECT_EQ(scene.Dump(),
            "B G B G:2\n"
            ".:1 R- . .:1\n");
}

TEST(ScoringClear, ClearsEachPresentPieceAtItsRecordedCell) {
  BoardScene scene(3, 1);
  scene.Layout("R G B\n");
  // A Ref turns empty when its object is destroyed, so it can be tested after the frame, where a
  // plain pointer would dangle.
  Ref<GamePiece> red = scene.At(0, 0);
  Ref<GamePiece> green = scene.At(1, 0);
  scene.board->ClearPieceAt(PieceList{red, nullptr, green}, {});
  EXPECT_EQ(scene.Dump(), ". . B\n");
  EXPECT_TRUE(red);  // Destruction takes effect at the end of the frame.
  scene.run.Frame();
  EXPECT_FALSE(red);
  EXPECT_FALSE(green);
}

TEST(ScoringClear, BonusDependsOnTheWholeListsLengthAbsentEntriesIncluded) {
  struct Case {
    const char* name;
    bool withAbsent;
    int multiplier;
    // Multiplier and bonus for each cleared piece. Three entries earn no bonus; the absent fourth
    // raises it to 20, but only the three present pieces are reported.
    std::vector<EventLog::Cleared> expected;
  } cases[] = {
      {"three pieces", false, 2, {{2, 0}, {2, 0}, {2, 0}}},
      {"three pieces and an absent entry", true, 1, {{1, 20}, {1, 20}, {1, 20}}},
  };
  for (const Case& c : cases) {
    BoardScene scene(3, 1);
    scene.Layout("R R R\n");
    EventLog log(scene.engine);
    PieceList list{scene.At(0, 0), scene.At(1, 0), scene.At(2, 0)};
    if (c.withAbsent) list.push_back(nullptr);
    scene.board->scoreMultiplier = c.multiplier;
    scene.board->ClearPieceAt(list, {});
    EXPECT_EQ(log.cleared, c.expected) << c.name;
  }
}

TEST(ScoringClear, BombedPiecesShowTheBombEffectAndTheOthersTheClearEffect) {
  BoardScene scene(3, 1);
  scene.Layout("R G B\n");
  EventLog log(scene.engine);
  // The second list names the pieces hit by a bomb. Effects follow the order of the first list.
  scene.board->ClearPieceAt({scene.At(0, 0), scene.At(1, 0), scene.At(2, 0)}, {scene.At(1, 0)});
  EXPECT_EQ(log.effects, (std::vector<std::string>{"clear 0,0", "bomb 1,0", "clear 2,0"}));
}

TEST(ScoringClear, WorksWithoutAParticleManager) {
  BoardScene scene(3, 1);
  scene.Layout("R:2 G B\n");
  // Only the effects depend on the manager: both pieces are still reported cleared, and the tile
  // at 0,0 still goes from 2 to 1.
  scene.board->particleManager = nullptr;
  EventLog log(scene.engine);
  PieceList list{scene.At(0, 0), scene.At(1, 0)};
  scene.board->ClearPieceAt(list, {});
  BoardProbe::BreakTileAt(*scene.board, list);
  EXPECT_TRUE(log.effects.empty());
  EXPECT_EQ(log.cleared.size(), 2u);
  EXPECT_EQ(scene.TileAt(0, 0)->breakableValue, 1);
}

TEST(BreakTile, EffectShowsTheValueBeforeTheHit) {
  BoardScene scene(4, 1);
  scene.Layout("R:2 R:1 R #\n");
  EventLog log(scene.engine);
  // The tile at 2 shows the double break and drops to 1, the tile at 1 shows the plain break and
  // drops to 0, and the normal tile shows nothing.
  BoardProbe::BreakTileAt(*scene.board, {scene.At(0, 0), scene.At(1, 0), scene.At(2, 0)});
  BoardProbe::BreakTileAt(*scene.board, 3, 0);  // An obstacle takes no hit.
  EXPECT_EQ(log.effects, (std::vector<std::string>{"doubleBreak 0,0", "break 1,0"}));
  EXPECT_EQ(scene.TileAt(0, 0)->breakableValue, 1);
  EXPECT_EQ(scene.TileAt(1, 0)->breakableValue, 0);
}

TEST(ScoringClear, TimeBonusPieceAddsItsSecondsInATimedLevel) {
  BoardScene scene(3, 1);
  GameObject* manager = scene.engine.world().CreateObject("GameManager");
  auto* goal = manager->AddComponent<LevelGoalTimed>();
  goal->timeLeft = 60;
  manager->AddComponent<GameManager>();
  // Added to the template before the layout, so that the green piece made from it carries the
  // component.
  scene.templates["G"]->AddComponent<TimeBonus>();
  scene.Layout("R G B\n");
  goal->timeLeft = 50;
  // Set on the piece itself after the layout. The red and blue pieces have no bonus, so clearing
  // all three gives 50 + 4 = 54.
  scene.At(1, 0)->GetComponent<TimeBonus>()->bonusValue = 4;
  scene.board->ClearPieceAt({scene.At(0, 0), scene.At(1, 0), scene.At(2, 0)}, {});
  EXPECT_EQ(goal->timeLeft, 54);
}
