/*
 * Registers the board's components with the type registry and checks a configured Board as a
 * whole. Fields go in with a name, a text and, where one value can be judged alone, a range; rules
 * that tie several fields together run through CheckBoard. That function chains small checks, each
 * giving the first problem it meets as a FieldProblem, or nullopt when it finds none, so one call
 * reports one problem. Order counts: the board's size comes before cells are compared with it, and
 * the kinds of templates before the checks that read tile types. The checks only read the board.
 */
#include "board/Board.h"
#include "board/BoardDeadlock.h"
#include "board/BoardHint.h"
#include "board/BoardShuffler.h"
#include "board/ScreenFit.h"
#include "board/BoardTray.h"
#include "shared/TypeRegistration.h"
#include "platform/core/ReflectCodecs.h"

#include <algorithm>
#include <string>
#include <vector>

namespace m3 {

namespace {

// Dereferences the template at once, so a caller must have found it present first; the callers
// here test it in the same condition that leads to the message.
std::string TemplateName(const Prefab& prefab) { return "the template \"" + prefab->name + "\""; }

// Every template of a list carries the component its field needs.
template <class Needed>
std::optional<FieldProblem> Carry(const std::vector<Prefab>& list, const char* field, const char* needed) {
  // An empty entry passes, so a list may have gaps. The index in the report counts those gaps too:
  // a wrong template after two empty entries is reported as entry [2].
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] && !list[i]->GetComponent<Needed>())
      return FieldProblem{std::string(field) + "[" + std::to_string(i) + "]", std::string("a template with a ") + needed,
                          {}, TemplateName(list[i]) + " without one"};
  return std::nullopt;
}

// The same test for a field that holds a single template. An absent one passes here as well, so a
// field that must be filled needs its own test beforehand, as CheckCages does for cagePrefab.
template <class Needed>
std::optional<FieldProblem> Carry(const Prefab& prefab, const char* field, const char* needed) {
  if (prefab && !prefab->GetComponent<Needed>())
    return FieldProblem{field, std::string("a template with a ") + needed, {}, TemplateName(prefab) + " without one"};
  return std::nullopt;
}

// Walks the same table from which RegisterBoardTypes makes the bomb fields, so a kind added to
// kBombKinds is registered and checked without a change here.
std::optional<FieldProblem> CarryBombs(const Board& b) {
  // A coloured kind points to a list member of Board and any other kind to a single template, so
  // the branch must choose the member pointer before it is applied; the argument's type then
  // selects the Carry overload.
  for (const BombKind& kind : kBombKinds)
    if (auto p = kind.coloured() ? Carry<Bomb>(b.*kind.prefabs, kind.fieldName, "Bomb")
                                 : Carry<Bomb>(b.*kind.prefab, kind.fieldName, "Bomb"))
      return p;
  return std::nullopt;
}

// Finds the first entry outside the grid, column before row. Entries without a template are held
// to the same bounds. On a board 8 wide, x = 7 passes and x = 8 is reported against "a column from
// 0 to 7".
std::optional<FieldProblem> OnTheBoard(const Board& b, const std::vector<Board::StartingObject>& list, const char* field) {
  for (size_t i = 0; i < list.size(); ++i) {
    // Ends in a dot so that the coordinate's name can be added straight on, giving a path such as
    // startingTiles[2].x.
    const std::string at = std::string(field) + "[" + std::to_string(i) + "].";
    if (list[i].x < 0 || list[i].x >= b.width)
      return FieldProblem{at + "x", "a column from 0 to " + std::to_string(b.width - 1), list[i].x};
    if (list[i].y < 0 || list[i].y >= b.height)
      return FieldProblem{at + "y", "a row from 0 to " + std::to_string(b.height - 1), list[i].y};
  }
  return std::nullopt;
}

// Each cage on a cell of the board that can hold a piece, once; and a
// template to show them with.
std::optional<FieldProblem> CheckCages(const Board& b) {
  // A board without cages needs no cage template, and whatever cagePrefab holds is then not looked
  // at.
  if (b.startingCages.empty()) return std::nullopt;
  if (!b.cagePrefab)
    return FieldProblem{"cagePrefab", "a template with a Cage, for startingCages", {}, "none"};
  // Comes after the test for presence because Carry lets an absent template through.
  if (auto p = Carry<Cage>(b.cagePrefab, "cagePrefab", "Cage")) return p;
  for (size_t i = 0; i < b.startingCages.size(); ++i) {
    const Board::Cell& c = b.startingCages[i];
    const std::string at = "startingCages[" + std::to_string(i) + "]";
    if (c.x < 0 || c.x >= b.width) return FieldProblem{at + ".x", "a column from 0 to " + std::to_string(b.width - 1), c.x};
    if (c.y < 0 || c.y >= b.height) return FieldProblem{at + ".y", "a row from 0 to " + std::to_string(b.height - 1), c.y};
    const std::string cell = "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
    // Compares only with earlier entries, so each pair is seen once and the later entry takes the
    // blame. With cages at (2, 3), (4, 1) and (2, 3), the report names startingCages[2] and says
    // that startingCages[0] already cages the cell.
    for (size_t j = 0; j < i; ++j)
      if (b.startingCages[j].x == c.x && b.startingCages[j].y == c.y)
        return FieldProblem{at, "a cell without a cage yet", {}, cell + ", caged by startingCages[" + std::to_string(j) + "]"};
    // Runs from the last tile to the first. The index is unsigned, so it is tested before it is
    // lowered: the body sees size - 1 down to 0, and an empty list never enters it.
    for (size_t j = b.startingTiles.size(); j-- > 0;) {
      const Board::StartingObject& tile = b.startingTiles[j];
      // An entry without a template places no tile, so it must not settle what the cell is; the
      // search goes on to an earlier entry.
      if (tile.x != c.x || tile.y != c.y || !tile.prefab) continue;
      if (const Tile* t = tile.prefab->GetComponent<Tile>(); t && t->tileType == TileType::Obstacle)
        return FieldProblem{at, "a cell that is not an obstacle", {},
                            cell + ", the obstacle of startingTiles[" + std::to_string(j) + "]"};
      // The first hit from the end decides, whatever its type. If startingTiles[1] is an obstacle
      // at (3, 3) and startingTiles[4] an ordinary tile there, the search stops at 4 and the cage
      // is accepted; without this break it would go on to 1 and refuse it.
      break;
    }
  }
  return std::nullopt;
}

// Two starting pieces in one cell would leave one of them in no cell of the
// grid, for ever off the board's books.
std::optional<FieldProblem> OnePiecePerCell(const Board& b) {
  const auto& pieces = b.startingGamePieces;
  // The outer index is the later entry of a pair, so the report names the piece that came second
  // and mentions the one that had the cell first.
  for (size_t j = 0; j < pieces.size(); ++j) {
    // Entries without a template claim no cell, on either side of the comparison.
    if (!pieces[j].prefab) continue;
    for (size_t i = 0; i < j; ++i)
      if (pieces[i].prefab && pieces[i].x == pieces[j].x && pieces[i].y == pieces[j].y)
        return FieldProblem{"startingGamePieces[" + std::to_string(j) + "]", "a cell that no other starting piece takes",
                            {},
                            "(" + std::to_string(pieces[j].x) + ", " + std::to_string(pieces[j].y) +
                                "), the cell of startingGamePieces[" + std::to_string(i) + "]"};
  }
  return std::nullopt;
}

// The fill looks at the two pieces to the left of a new piece and the two
// below it, and draws again while they make a line with it: each pair can
// rule out one colour, so with three colours one is always left, and with
// fewer a fill may have to make lines. With one colour every new piece does,
// and the cascade never ends.
constexpr int kLeastColours = 3;

// Looks the value up in the enum's name table, for messages only. A value the table lacks becomes
// "?" so that the report can still be built.
std::string ColourName(MatchValue colour) {
  for (auto& [name, value] : EnumNames<MatchValue>::values)
    if (value == colour) return name;
  return "?";
}

// Counts different match values, not templates: six templates that share two values count as two
// colours and are refused. An empty entry, or a template without a GamePiece, adds nothing.
std::optional<FieldProblem> EnoughColours(const Board& b) {
  std::vector<MatchValue> colours;
  for (const Prefab& p : b.gamePiecePrefabs)
    if (const GamePiece* piece = p ? p->GetComponent<GamePiece>() : nullptr;
        piece && std::find(colours.begin(), colours.end(), piece->matchValue) == colours.end())
      colours.push_back(piece->matchValue);
  // No pieces at all: nothing ever falls in, so nothing cascades.
  if (colours.empty() || static_cast<int>(colours.size()) >= kLeastColours) return std::nullopt;
  // Builds the "found" half of the message, with the singular for one colour and a comma before
  // every name but the first; the closing bracket is added as the problem is returned.
  std::string found = std::to_string(colours.size()) + (colours.size() == 1 ? " colour (" : " colours (");
  for (size_t i = 0; i < colours.size(); ++i) found += (i ? ", " : "") + ColourName(colours[i]);
  return FieldProblem{"gamePiecePrefabs",
                      "pieces of at least " + std::to_string(kLeastColours) +
                          " colours, so that a new piece can always avoid a line with the two pieces left of it "
                          "and the two below it",
                      {}, found + ")"};
}

// What no range can say: the board's size even where the level leaves it out,
// its companions, the kinds of its templates, and starting cells on the board.
std::optional<FieldProblem> CheckBoard(const Board& b) {
  // The wording is shared by both sides, and its upper limit comes from the constant that the
  // comparisons use, so the two cannot drift apart.
  const std::string side = "an integer from 1 to " + std::to_string(Board::kMaxSide);
  // The sides are tested before anything else because the cell checks compare with them and print
  // "0 to side - 1"; a width of 0 would otherwise be reported as a column range ending at -1.
  if (b.width < 1 || b.width > Board::kMaxSide) return FieldProblem{"width", side, b.width};
  if (b.height < 1 || b.height > Board::kMaxSide) return FieldProblem{"height", side, b.height};
  const bool deadlock = b.GetComponent<BoardDeadlock>(), shuffler = b.GetComponent<BoardShuffler>();
  // The field name is empty because the problem lies with the object's set of components and not
  // with one field. In the last choice, "no BoardShuffler" is reached only when the BoardDeadlock
  // is there.
  if (!deadlock || !shuffler)
    return FieldProblem{"", "a BoardDeadlock and a BoardShuffler on the board's object", {},
                        !deadlock && !shuffler ? "neither" : !deadlock ? "no BoardDeadlock" : "no BoardShuffler"};
  std::optional<FieldProblem> p;
  // Each call stores its result in p, and the chain stops at the first one that holds a problem,
  // so p is exactly what must be returned. A new check has to keep the assignment inside its own
  // brackets.
  if ((p = Carry<Tile>(b.tileNormalPrefab, "tileNormalPrefab", "Tile")) ||
      (p = Carry<Tile>(b.tileObstaclePrefab, "tileObstaclePrefab", "Tile")) ||
      (p = Carry<GamePiece>(b.gamePiecePrefabs, "gamePiecePrefabs", "GamePiece")) ||
      (p = CarryBombs(b)) || (p = Carry<Collectible>(b.collectiblePrefabs, "collectiblePrefabs", "Collectible")))
    return p;
  // Written out because these entries are StartingObjects, not bare templates: Carry cannot take
  // the list, and the path has to end in ".prefab".
  for (size_t i = 0; i < b.startingTiles.size(); ++i)
    if (const Prefab& t = b.startingTiles[i].prefab; t && !t->GetComponent<Tile>())
      return FieldProblem{"startingTiles[" + std::to_string(i) + "].prefab", "a template with a Tile", {},
                          TemplateName(t) + " without one"};
  for (size_t i = 0; i < b.startingGamePieces.size(); ++i)
    if (const Prefab& t = b.startingGamePieces[i].prefab; t && !t->GetComponent<GamePiece>())
      return FieldProblem{"startingGamePieces[" + std::to_string(i) + "].prefab", "a template with a GamePiece", {},
                          TemplateName(t) + " without one"};
  // By now every starting tile that has a template is known to carry a Tile, so the cage check and
  // the obstacle search below can judge a cell by its tile type.
  if ((p = OnTheBoard(b, b.startingTiles, "startingTiles")) ||
      (p = OnTheBoard(b, b.startingGamePieces, "startingGamePieces")) || (p = OnePiecePerCell(b)) ||
      (p = EnoughColours(b)) || (p = CheckCages(b)))
    return p;
  // An obstacle cell never holds a piece, and nothing in play would ever take
  // one away again; the last starting tile of a cell is the one that stays.
  for (size_t i = 0; i < b.startingGamePieces.size(); ++i) {
    const Board::StartingObject& piece = b.startingGamePieces[i];
    if (!piece.prefab) continue;
    // The same search from the end as in CheckCages, and for the same reason: only the last tile
    // with a template speaks for the cell.
    for (size_t j = b.startingTiles.size(); j-- > 0;) {
      const Board::StartingObject& tile = b.startingTiles[j];
      if (tile.x != piece.x || tile.y != piece.y || !tile.prefab) continue;
      if (const Tile* t = tile.prefab->GetComponent<Tile>(); t && t->tileType == TileType::Obstacle)
        return FieldProblem{"startingGamePieces[" + std::to_string(i) + "]", "a cell that is not an obstacle", {},
                            "(" + std::to_string(piece.x) + ", " + std::to_string(piece.y) +
                                "), the obstacle of startingTiles[" + std::to_string(j) + "]"};
      break;
    }
  }
  return std::nullopt;
}

}  // namespace

// No ranges are given here, as a cell does not know the size of its board; CheckCages compares it
// with width and height.
void Board::Cell::Describe(RecordBuilder<Cell>& r) {
  r.Field("x", &Cell::x, "Column.");
  r.Field("y", &Cell::y, "Row.");
}

// As with Cell, x and y are left without a range and are tested later, by OnTheBoard.
void Board::StartingObject::Describe(RecordBuilder<StartingObject>& r) {
  r.Field("prefab", &StartingObject::prefab, "Template to place.");
  r.Field("x", &StartingObject::x, "Column.");
  r.Field("y", &StartingObject::y, "Row.");
  r.Field("z", &StartingObject::z, "Depth (tiles only).");
}

// The checks above repeat many of these field names as plain strings. Renaming a field means
// changing it there too, or a problem would be reported under a name that no longer exists. The
// bomb fields are the exception, since both sides read the name from kBombKinds.
void RegisterBoardTypes(TypeRegistry& types) {
  types.Add<Board>("Board", "The playing field. Its object also needs a BoardDeadlock and a BoardShuffler.",
                   [](auto& t) {
                     t.Field("width", &Board::width, "Number of columns; a level must give it.", {.min = 1, .max = Board::kMaxSide});
                     t.Field("height", &Board::height, "Number of rows; a level must give it.", {.min = 1, .max = Board::kMaxSide});
                     t.Field("borderSize", &Board::borderSize, "Cells of margin the camera keeps around the board.",
                             {.min = 0, .max = Board::kMaxSide});
                     t.Field("tileNormalPrefab", &Board::tileNormalPrefab, "Tile for every cell no starting tile took.");
                     t.Field("tileObstaclePrefab", &Board::tileObstaclePrefab,
                             "Obstacle tile, for reference; obstacles are placed through startingTiles.");
                     t.Field("gamePiecePrefabs", &Board::gamePiecePrefabs, "Ordinary pieces; the fill picks at random.");
                     for (const BombKind& kind : kBombKinds) {
                       // The two calls cannot be merged, because the member pointers have
                       // different types: one leads to a list of templates, the other to a single
                       // template.
                       if (kind.coloured())
                         t.Field(kind.fieldName, kind.prefabs, kind.fieldDoc);
                       else
                         t.Field(kind.fieldName, kind.prefab, kind.fieldDoc);
                     }
                     // The upper limit is one collectible for each cell of the largest board
                     // allowed.
                     t.Field("maxCollectibles", &Board::maxCollectibles, "Most collectibles on the board at once.",
                             {.min = 0, .max = Board::kMaxSide * Board::kMaxSide});
                     t.Field("chanceForCollectible", &Board::chanceForCollectible,
                             "Chance, 0 to 1, that an empty top-row cell receives a collectible.", {.min = 0, .max = 1});
                     t.Field("collectiblePrefabs", &Board::collectiblePrefabs, "Collectibles; the fill picks at random.");
                     t.Field("swapTime", &Board::swapTime, "Seconds of a swap move and of a shuffle move.", {.min = 0, .max = 10});
                     // The minimum lies below 0 to leave room for the fallback: SwitchTilesRoutine
                     // takes swapTime for any negative value, while 0 is a real setting. With
                     // swapTime at 0.5, a value of -1 waits 0.5 seconds, 0.2 waits 0.2, and 0 adds
                     // no delay.
                     t.Field("swapSettleTime", &Board::swapSettleTime,
                             "Seconds from the end of a swap that makes a line to its clear; negative: swapTime.",
                             {.min = -1, .max = 10});
                     t.Field("clearDelay", &Board::clearDelay, "Seconds before each clear.", {.min = 0, .max = 10});
                     t.Field("collapseDelay", &Board::collapseDelay, "Seconds from a clear to the collapse.",
                             {.min = 0, .max = 10});
                     t.Field("landedDelay", &Board::landedDelay,
                             "Seconds from the fallen pieces' landing to the look for new lines.", {.min = 0, .max = 10});
                     t.Field("rowFallTime", &Board::rowFallTime, "Seconds a collapsing piece takes per row.",
                             {.min = 0, .max = 10});
                     t.Field("refillDelay", &Board::refillDelay, "Seconds after each refill.", {.min = 0, .max = 10});
                     t.Field("refillWithCollapse", &Board::refillWithCollapse,
                             "New pieces fall in as the columns collapse, and each pass clears every line of the "
                             "board; off: the rules' order, refilling once a clear's cascades are done.");
                     // SwitchTilesRoutine also plays it when either piece of the swap is caged,
                     // though not when one is still moving.
                     t.Field("swapBackSound", &Board::swapBackSound,
                             "Played as a swap that makes no line goes back, and for a drag refused while the "
                             "board is busy; none: silence.");
                     t.Field("clearVibration", &Board::clearVibration,
                             "Milliseconds of vibration for each clearing pass; 0: none.", {.min = 0, .max = 1000});
                     t.Field("bombVibration", &Board::bombVibration,
                             "Milliseconds of vibration for a pass in which a bomb went off; 0: none.", {.min = 0, .max = 1000});
                     t.Field("bombCombos", &Board::bombCombos,
                             "Two bombs swapped together go off as one, without a line: line and line clear the "
                             "row and the column of the target cell, line and adjacent three rows and three "
                             "columns, adjacent and adjacent the 5 x 5 square; a colour bomb turns every piece of "
                             "the other bomb's colour into that bomb. Off: bombs swap as pieces.");
                     t.Field("startingCages", &Board::startingCages,
                             "Cells whose piece starts locked in a cage: {x, y}. A caged piece cannot be swapped "
                             "and does not fall; a line through it or a blast breaks the cage and leaves the piece.");
                     t.Field("cagePrefab", &Board::cagePrefab, "The cage's look: a template with a Cage and a SpriteRenderer.");
                     t.Field("startingTiles", &Board::startingTiles, "Tiles placed first: {prefab, x, y, z}.");
                     t.Field("startingGamePieces", &Board::startingGamePieces,
                             "Pieces placed before the random fill: {prefab, x, y}. Not tested for lines.");
                     t.Field("fillYOffset", &Board::fillYOffset, "Rows above its cell from which a new piece falls.",
                             {.min = 0, .max = 10 * Board::kMaxSide});
                     t.Field("fillMoveTime", &Board::fillMoveTime, "Seconds of that fall.", {.min = 0, .max = 10});
                     // The action does nothing while input is off or a swap or shuffle is under
                     // way; the request is dropped, not kept for later.
                     t.Action("ShuffleBoard", &Board::ShuffleBoard);
                     t.Action("TestDeadlock", &Board::TestDeadlock);
                     // A rule that involves more than one field belongs in CheckBoard, as a range
                     // sees only its own value.
                     t.Check(CheckBoard);
                   });
  // Registered without fields, as it has none to set here. BoardHint looks this component up each
  // time a hint falls due and shows nothing without it.
  types.Add<BoardDeadlock>("BoardDeadlock", "Tells the board whether any swap can still make a line.");
  types.Add<BoardHint>("BoardHint",
                       "Pulses the two pieces of one possible swap after a while without a touch; needs the "
                       "board's BoardDeadlock. Off unless hintDelay is above 0.",
                       [](TypeBuilder<BoardHint>& t) {
                         // Read in OnActivate to decide whether the hint's routine starts at all,
                         // so raising it from 0 after that does not bring the hint to life.
                         t.Field("hintDelay", &BoardHint::hintDelay,
                                 "Seconds of play without a touch before the hint shows; 0 turns it off.", {.min = 0});
                         // The minimum matches the floor that HintRoutine puts under the divisor.
                         // The phase is the time shown divided by this value: with 2 seconds, the
                         // pulse peaks after 1 second, at phase 0.5.
                         t.Field("pulseTime", &BoardHint::pulseTime, "Seconds of one pulse.", {.min = 0.05});
                         // At the peak each colour channel covers this share of its distance to 1:
                         // with 0.3, a channel of 0.5 rises to 0.65. At 0 the colours are left
                         // alone.
                         t.Field("pulseStrength", &BoardHint::pulseStrength,
                                 "How far the two pieces brighten towards white, 0 to 1.", {.min = 0, .max = 1});
                         // The wait between steps is 1 divided by this rate, so 4 gives a step
                         // every 0.25 seconds; 0 is caught before the division.
                         t.Field("pulseFrameRate", &BoardHint::pulseFrameRate,
                                 "Times a second the pulse steps (0: every frame); a few keep a still screen asleep "
                                 "between them.",
                                 {.min = 0});
                         t.Field("hintPrefab", &BoardHint::hintPrefab,
                                 "Effect placed behind each of the two pieces while the hint shows; may be absent.");
                         // The turn is added to each sprite's own rotation. From (2, 3) to (2, 4)
                         // the direction is (0, 1), which makes 90 degrees.
                         t.Field("arrowPrefab", &BoardHint::arrowPrefab,
                                 "Arrow placed between the two cells, turned from the first piece to the second "
                                 "(its sprites point right as painted); may be absent.");
                         // Both pictures move by this much, in opposite directions, so at 0.5 two
                         // neighbours one unit apart meet halfway.
                         t.Field("nudge", &BoardHint::nudge,
                                 "World units the two pieces' pictures lean towards each other with each pulse.",
                                 {.min = 0, .max = 0.5});
                       });
  types.Add<BoardTray>("BoardTray", "The framed tray under the board, shown from the level's first frame.",
                       [](TypeBuilder<BoardTray>& t) {
                         t.Field("trayPrefab", &BoardTray::trayPrefab,
                                 "World object whose sprites are stretched over the board; slice their frames.");
                         // Counted on both sides of the board: with 8 columns and 0.3, a sprite's
                         // horizontal scale is multiplied by 8.6.
                         t.Field("margin", &BoardTray::margin, "World units the tray reaches past the cells.",
                                 {.min = 0, .max = 5});
                       });
  types.Add<ScreenFit>("ScreenFit",
                       "Fits the board into the screen the HUD leaves free, and again whenever the screen changes; "
                       "without it the board frames itself once as it is set up.",
                       [](TypeBuilder<ScreenFit>& t) {
                         t.Field("keepClearOf", &ScreenFit::keepClearOf,
                                 "Widgets the board keeps clear of while they are active: in portrait each takes the "
                                 "screen from its nearer end to its far edge, in landscape from its nearer side.");
                         t.Field("margin", &ScreenFit::margin, "Cells left free around the board.", {.min = 0});
                       });
  // It has no settings of its own: the board hands it the grid, the list and the move time with
  // each step of a shuffle.
  types.Add<BoardShuffler>("BoardShuffler", "Shuffles the board's ordinary pieces when no swap is left.");
}

}  // namespace m3
