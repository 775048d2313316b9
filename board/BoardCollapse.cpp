#include "board/Board.h"

#include <algorithm>

namespace m3 {

std::vector<int> Board::GetColumns(const PieceList& gamePieces) const {
  std::vector<int> columns;
  for (const auto& piece : gamePieces)
    if (piece && std::find(columns.begin(), columns.end(), piece->xIndex) == columns.end())
      columns.push_back(piece->xIndex);
  return columns;
}

std::vector<int> Board::ClearingPass(PieceList& gamePieces) {
  // A bomb reached by a matched bomb's blast fires too; one reached only by
  // that second blast is cleared without firing.
  gamePieces = ListUnion(gamePieces, GetBombedPieces(gamePieces));
  const PieceList bombedPieces = GetBombedPieces(gamePieces);
  gamePieces = ListUnion(gamePieces, bombedPieces);

  const PieceList collected =
      ListUnion(FindCollectiblesAt(0, true), ListIntersection(gamePieces, FindAllCollectibles()));
  collectibleCount -= static_cast<int>(collected.size());
  gamePieces = ListUnion(gamePieces, collected);

  const std::vector<int> columnsToCollapse = GetColumns(gamePieces);
  ClearPieceAt(gamePieces, bombedPieces);
  BreakTileAt(gamePieces);
  if (clickedTileBomb) {
    ActivateBomb(clickedTileBomb.get());
    clickedTileBomb = nullptr;
  }
  if (targetTileBomb) {
    ActivateBomb(targetTileBomb.get());
    targetTileBomb = nullptr;
  }
  return columnsToCollapse;
}

}  // namespace m3
