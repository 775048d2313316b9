// Finding lines. Every search is built on the one-direction run scan of the
// fill; a line through a cell is the union of the two halves through it, each
// at least two long, so a line is found from any cell near enough to both of
// its ends even though one scan stops short of the board's longer side.
#include "board/Board.h"

namespace m3 {

PieceList Board::FindVerticalMatches(int startX, int startY, int minLength) const {
  const PieceList line = ListUnion(FindMatches(startX, startY, {0, 1}, 2), FindMatches(startX, startY, {0, -1}, 2));
  return static_cast<int>(line.size()) >= minLength ? line : PieceList{};
}

PieceList Board::FindHorizontalMatches(int startX, int startY, int minLength) const {
  const PieceList line = ListUnion(FindMatches(startX, startY, {1, 0}, 2), FindMatches(startX, startY, {-1, 0}, 2));
  return static_cast<int>(line.size()) >= minLength ? line : PieceList{};
}

PieceList Board::FindMatchesAt(int x, int y, int minLength) const {
  return ListUnion(FindHorizontalMatches(x, y, minLength), FindVerticalMatches(x, y, minLength));
}

PieceList Board::FindMatchesAt(const PieceList& gamePieces, int minLength) const {
  PieceList matches;
  for (const auto& piece : gamePieces) {
    if (!piece) continue;
    matches = ListUnion(matches, FindMatchesAt(piece->xIndex, piece->yIndex, minLength));
  }
  return matches;
}

PieceList Board::FindAllMatches() const {
  PieceList matches;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) matches = ListUnion(matches, FindMatchesAt(x, y, 3));
  return matches;
}

PieceList Board::FindAllMatchValue(MatchValue matchValue) const {
  PieceList found;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      const Ref<GamePiece>& piece = allGamePieces.at(x, y);
      if (piece && piece->matchValue == matchValue) found.push_back(piece);
    }
  return found;
}

MatchValue Board::FindMatchValue(const PieceList& gamePieces) {
  for (const auto& piece : gamePieces)
    if (piece) return piece->matchValue;
  return MatchValue::None;
}

Prefab Board::FindGamePieceByMatchValue(const std::vector<Prefab>& gamePiecePrefabs, MatchValue matchValue) {
  if (matchValue == MatchValue::None) return Prefab();
  for (const Prefab& prefab : gamePiecePrefabs) {
    if (!prefab) continue;
    const auto* piece = prefab->GetComponent<GamePiece>();
    if (piece && piece->matchValue == matchValue) return prefab;
  }
  return Prefab();
}

bool Board::IsCornerMatch(const PieceList& gamePieces) {
  const GamePiece* reference = nullptr;
  bool vertical = false, horizontal = false;
  for (const auto& entry : gamePieces) {
    const GamePiece* piece = entry.get();
    if (!piece) continue;
    if (!reference) {
      reference = piece;
      continue;
    }
    vertical |= piece->xIndex == reference->xIndex && piece->yIndex != reference->yIndex;
    horizontal |= piece->xIndex != reference->xIndex && piece->yIndex == reference->yIndex;
  }
  return vertical && horizontal;
}

}  // namespace m3
