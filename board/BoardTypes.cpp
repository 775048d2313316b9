#include "board/Board.h"
#include "board/BoardDeadlock.h"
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
                     t.Field("startingTiles", &Board::startingTiles, "Tiles placed first: {prefab, x, y, z}.");
                     t.Field("startingGamePieces", &Board::startingGamePieces,
                             "Pieces placed before the random fill: {prefab, x, y}. Not tested for lines.");
                     t.Field("fillYOffset", &Board::fillYOffset, "Rows above its cell from which a new piece falls.");
                     t.Field("fillMoveTime", &Board::fillMoveTime, "Seconds of that fall.");
                     t.Action("ShuffleBoard", &Board::ShuffleBoard);
                     t.Action("TestDeadlock", &Board::TestDeadlock);
                   });
  types.Add<BoardDeadlock>("BoardDeadlock", "Tells the board whether any swap can still make a line.");
  types.Add<BoardShuffler>("BoardShuffler", "Shuffles the board's ordinary pieces when no swap is left.");
}

}  // namespace m3
