// Two bombs swapped together fire as one, without a line.
//
// The combo is centred on the target cell, where the dragged bomb arrives. A
// line or adjacent combo clears its area as one clear; the two swapped bombs
// are "spent": they lie in the area and are cleared with it, but do not fire
// their own rows, columns or squares on top of it. Any other bomb in the area
// fires as bombs reached by a blast always do. A colour bomb with a line or
// adjacent bomb turns every ordinary piece of the other's colour into that
// kind of bomb first, and all of them fire together in the first clear.
#include "board/Board.h"
#include "fx/ParticleManager.h"
#include "shared/GameEvents.h"

namespace m3 {

namespace {
bool IsLine(BombType t) { return t == BombType::Row || t == BombType::Column; }
}  // namespace

const char* ComboName(ComboKind kind) {
  switch (kind) {
    case ComboKind::LineLine: return "line+line";
    case ComboKind::LineAdjacent: return "line+adjacent";
    case ComboKind::AdjacentAdjacent: return "adjacent+adjacent";
    case ComboKind::ColorLine: return "color+line";
    case ComboKind::ColorAdjacent: return "color+adjacent";
    case ComboKind::None: break;
  }
  return "none";
}

ComboKind Board::ComboOf(const GamePiece* a, const GamePiece* b) const {
  if (!bombCombos) return ComboKind::None;
  const auto* first = ComponentCast<const Bomb>(a);
  const auto* second = ComponentCast<const Bomb>(b);
  if (!first || !second || first->bombType == BombType::None || second->bombType == BombType::None)
    return ComboKind::None;
  const BombType p = first->bombType, q = second->bombType;
  const bool colorP = p == BombType::Color, colorQ = q == BombType::Color;
  // Two colour bombs keep their own rule: the whole board.
  if (colorP && colorQ) return ComboKind::None;
  if (colorP || colorQ) return IsLine(colorP ? q : p) ? ComboKind::ColorLine : ComboKind::ColorAdjacent;
  if (IsLine(p) && IsLine(q)) return ComboKind::LineLine;
  if (IsLine(p) || IsLine(q)) return ComboKind::LineAdjacent;
  return ComboKind::AdjacentAdjacent;
}

PieceList Board::ComboArea(ComboKind kind, int x, int y, const GamePiece* atTarget, const GamePiece* atClicked) const {
  PieceList area;
  auto addRows = [&](int from, int to) {
    for (int row = from; row <= to; ++row) area = ListUnion(area, GetRowPieces(row));
  };
  auto addColumns = [&](int from, int to) {
    for (int column = from; column <= to; ++column) area = ListUnion(area, GetColumnPieces(column));
  };
  switch (kind) {
    case ComboKind::LineLine:
      addRows(y, y);
      addColumns(x, x);
      break;
    case ComboKind::LineAdjacent:
      addRows(y - 1, y + 1);
      addColumns(x - 1, x + 1);
      break;
    case ComboKind::AdjacentAdjacent: area = GetAdjacentPieces(x, y, 2); break;
    case ComboKind::ColorLine:
    case ComboKind::ColorAdjacent: {
      // What the turned pieces would reach, for a look ahead; the combo
      // itself turns them and lets the clearing pass find their blasts.
      const auto* other = ComponentCast<const Bomb>(IsColorBomb(atTarget) ? atClicked : atTarget);
      area = FindAllMatchValue(other->matchValue);
      for (const Ref<GamePiece>& piece : PieceList(area)) {
        if (ComponentCast<const Bomb>(piece.get())) continue;
        if (other->bombType == BombType::Row) area = ListUnion(area, GetRowPieces(piece->yIndex));
        else if (other->bombType == BombType::Column) area = ListUnion(area, GetColumnPieces(piece->xIndex));
        else area = ListUnion(area, GetAdjacentPieces(piece->xIndex, piece->yIndex, 1));
      }
      area = ListUnion(area, {Ref<GamePiece>(const_cast<GamePiece*>(IsColorBomb(atTarget) ? atTarget : atClicked))});
      return area;
    }
    case ComboKind::None: return {};
  }
  return RemoveCollectibles(area);
}

PieceList Board::StartCombo(ComboKind kind, int x, int y, GamePiece* atTarget, GamePiece* atClicked) {
  PieceList area;
  if (kind == ComboKind::ColorLine || kind == ComboKind::ColorAdjacent) {
    auto* colorBomb = ComponentCast<Bomb>(IsColorBomb(atTarget) ? atTarget : atClicked);
    const auto* other = ComponentCast<const Bomb>(colorBomb == atTarget ? atClicked : atTarget);
    const MatchValue colour = other->matchValue;
    colorBomb->matchValue = colour;
    ConvertColour(colour, other->bombType);
    area = FindAllMatchValue(colour);
  } else {
    area = ComboArea(kind, x, y, atTarget, atClicked);
    spentBombs_ = {Ref<GamePiece>(atTarget), Ref<GamePiece>(atClicked)};
  }
  pendingCombo_ = {kind, x, y, area};
  return area;
}

void Board::ConvertColour(MatchValue colour, BombType type) {
  const Prefab prefab = BombTemplate(type, colour);
  if (!prefab) return;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      GamePiece* piece = allGamePieces.at(x, y).get();
      if (!piece || piece->matchValue != colour || ComponentCast<Bomb>(piece) || ComponentCast<Collectible>(piece) ||
          IsCagedAt(x, y))
        continue;
      ClearPieceAt(x, y);
      GameObject* made = MakeBomb(prefab, x, y);
      if (!made) continue;
      ActivateBomb(made);
      if (engine().events().Heard<BombMade>())
        if (const Bomb* bomb = made->GetComponent<Bomb>()) engine().events().Publish(BombMade{*bomb});
    }
}

bool Board::IsSpentBomb(const GamePiece* piece) const {
  for (const Ref<GamePiece>& spent : spentBombs_)
    if (spent.get() == piece) return true;
  return false;
}

void Board::FireCombo(PieceList& bombedPieces) {
  if (pendingCombo_.kind == ComboKind::None) return;
  engine().events().Publish(ComboFired{ComboName(pendingCombo_.kind), pendingCombo_.x, pendingCombo_.y});
  if (particleManager) particleManager->ComboFXAt(pendingCombo_.x, pendingCombo_.y, 0);
  // The area shows the blast, as a bomb's would.
  bombedPieces = ListUnion(bombedPieces, pendingCombo_.area);
  pendingCombo_ = {};
}

}  // namespace m3
