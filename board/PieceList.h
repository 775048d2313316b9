#pragma once
// Piece lists: ordered lists of piece references compared by identity.
//
// An entry is present while it names a piece whose destruction has not taken
// effect; otherwise it is absent, and all absent entries are one value. So a
// union keeps at most one absent entry, and a list's length counts the absent
// entries it holds (the scoring bonus depends on that). Every operation here
// answers a new list and leaves its arguments alone.
#include <vector>

#include "platform/core/Object.h"

namespace m3 {

class GamePiece;

using PieceList = std::vector<Ref<GamePiece>>;

inline bool IsPresent(const Ref<GamePiece>& entry) { return static_cast<bool>(entry); }

inline bool ListContains(const PieceList& list, const Ref<GamePiece>& entry) {
  // Absent entries all read as null, so comparing what each names is the
  // identity above. A present entry is looked for by address first: only an
  // entry holding that address is asked whether it still lives (a dead one
  // may hold the address of a piece made since in its place).
  const GamePiece* wanted = entry.get();
  if (!wanted) {
    for (const auto& e : list)
      if (!e.get()) return true;
    return false;
  }
  for (const auto& e : list)
    if (e.raw() == wanted && e.get()) return true;
  return false;
}

// The distinct entries of a in order, then those of b not already taken.
inline PieceList ListUnion(const PieceList& a, const PieceList& b) {
  PieceList out;
  out.reserve(a.size() + b.size());
  for (const auto& e : a)
    if (!ListContains(out, e)) out.push_back(e);
  for (const auto& e : b)
    if (!ListContains(out, e)) out.push_back(e);
  return out;
}

// The distinct entries of a that also occur in b, in a's order.
inline PieceList ListIntersection(const PieceList& a, const PieceList& b) {
  PieceList out;
  for (const auto& e : a)
    if (ListContains(b, e) && !ListContains(out, e)) out.push_back(e);
  return out;
}

// The distinct entries of a that do not occur in b, in a's order.
inline PieceList ListDifference(const PieceList& a, const PieceList& b) {
  PieceList out;
  for (const auto& e : a)
    if (!ListContains(b, e) && !ListContains(out, e)) out.push_back(e);
  return out;
}

}  // namespace m3
