#include "board/Board.h"
#include "board/BoardDeadlock.h"
#include "board/BoardHint.h"
#include "board/BoardShuffler.h"
#include "game/Types.h"

namespace m3 {

void RegisterBoardTypes(TypeRegistry& types) {
  types.Add<Board>("Board", "The playing field. Its object also needs a BoardDeadlock and a BoardShuffler.",
                   [](auto& t) {
                     t.Field("width", &Board::width, "Number of columns.");
                     t.Field("height", &Board::height, "Number of rows.");
                     t.Field("borderSize", &Board::borderSize, "Cells of margin the camera keeps around the board.");
                     t.Field("tileNormalPrefab", &Board::tileNormalPrefab, "Tile for every cell no starting tile took.");
                     t.Field("tileObstaclePrefab", &Board::tileObstaclePrefab,
                             "Obstacle tile, for reference; obstacles are placed through startingTiles.");
                     t.Field("gamePiecePrefabs", &Board::gamePiecePrefabs, "Ordinary pieces; the fill picks at random.");
                     t.Field("adjacentBombPrefabs", &Board::adjacentBombPrefabs, "Adjacent bombs, one per colour.");
                     t.Field("columnBombPrefabs", &Board::columnBombPrefabs, "Column bombs, one per colour.");
                     t.Field("rowBombPrefabs", &Board::rowBombPrefabs, "Row bombs, one per colour.");
                     t.Field("colorBombPrefab", &Board::colorBombPrefab, "The colour bomb.");
                     t.Field("maxCollectibles", &Board::maxCollectibles, "Most collectibles on the board at once.");
                     t.Field("chanceForCollectible", &Board::chanceForCollectible,
                             "Chance, 0 to 1, that an empty top-row cell receives a collectible.");
                     t.Field("collectiblePrefabs", &Board::collectiblePrefabs, "Collectibles; the fill picks at random.");
                     t.Field("swapTime", &Board::swapTime, "Seconds of a swap move and of a shuffle move.");
                     t.Field("swapBackSound", &Board::swapBackSound,
                             "Played as a swap that makes no line goes back, and for a drag refused while the "
                             "board is busy; none: silence.");
                     t.Field("startingTiles", &Board::startingTiles, "Tiles placed first: {prefab, x, y, z}.");
                     t.Field("startingGamePieces", &Board::startingGamePieces,
                             "Pieces placed before the random fill: {prefab, x, y}. Not tested for lines.");
                     t.Field("fillYOffset", &Board::fillYOffset, "Rows above its cell from which a new piece falls.");
                     t.Field("fillMoveTime", &Board::fillMoveTime, "Seconds of that fall.");
                     t.Action("ShuffleBoard", &Board::ShuffleBoard);
                     t.Action("TestDeadlock", &Board::TestDeadlock);
                   });
  types.Add<BoardDeadlock>("BoardDeadlock", "Tells the board whether any swap can still make a line.");
  types.Add<BoardHint>("BoardHint",
                       "Pulses the two pieces of one possible swap after a while without a touch; needs the "
                       "board's BoardDeadlock. Off unless hintDelay is above 0.",
                       [](TypeBuilder<BoardHint>& t) {
                         t.Field("hintDelay", &BoardHint::hintDelay,
                                 "Seconds of play without a touch before the hint shows; 0 turns it off.", {.min = 0});
                         t.Field("pulseTime", &BoardHint::pulseTime, "Seconds of one pulse.", {.min = 0.05});
                         t.Field("pulseStrength", &BoardHint::pulseStrength,
                                 "How far the two pieces brighten towards white, 0 to 1.", {.min = 0, .max = 1});
                         t.Field("hintPrefab", &BoardHint::hintPrefab,
                                 "Effect placed behind each of the two pieces while the hint shows; may be absent.");
                       });
  types.Add<BoardShuffler>("BoardShuffler", "Shuffles the board's ordinary pieces when no swap is left.");
}

}  // namespace m3
