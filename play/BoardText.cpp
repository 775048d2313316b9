/*
 * Reads and writes the board notation. ParseBoardText splits the text into lines and single-space
 * tokens, has ParseCell fill one CellText per token, and flips the rows so that y counts from the
 * bottom. FormatRows and FormatBoardText walk the same grid from the top row down through
 * FormatCell. Both directions share the colour letters and the marks of kBombKinds, so a change to
 * either table changes what is read and what is written together.
 */
#include "play/BoardText.h"

#include <algorithm>
#include <sstream>

#include "play/Script.h"
#include "platform/core/FileSource.h"
#include "platform/core/ShownText.h"

#include "pieces/Tile.h"

namespace m3::play {

namespace {

// Read from letter to colour by ParseCell and from colour to letter by ColorLetter, so each letter
// and each colour may stand here once. The message for an unknown letter in ParseCell spells the
// letters out by hand and has to follow a change here.
constexpr std::pair<char, MatchValue> kLetters[] = {
    {'B', MatchValue::Blue},   {'C', MatchValue::Cyan},   {'G', MatchValue::Green}, {'I', MatchValue::Indigo},
    {'M', MatchValue::Magenta}, {'P', MatchValue::Purple}, {'O', MatchValue::Orange}, {'R', MatchValue::Red},
    {'T', MatchValue::Teal},   {'Y', MatchValue::Yellow}, {'W', MatchValue::Wild}};

// Plain digits only, with no sign or space. At most six of them keeps the value within 999999, so
// the std::stoi calls after this check cannot overflow and throw.
bool Digits(const std::string& s) {
  if (s.empty() || s.size() > 6) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string ColouredMarks(const char* separator) {
  std::string marks;
  for (const BombKind& kind : kBombKinds)
    if (kind.coloured()) marks += (marks.empty() ? "" : separator) + std::string(1, kind.textMark);
  return marks;
}

// "R, R-, R|, R+, *, @, ., # or R:2"
std::string CellExamples() {
  std::string examples = "R";
  for (const BombKind& kind : kBombKinds)
    if (kind.coloured()) examples += std::string(", R") + kind.textMark;
  for (const BombKind& kind : kBombKinds)
    if (!kind.coloured()) examples += std::string(", ") + kind.textMark;
  return examples + ", @, ., #, R:2 or [R]";
}

// The bytes of the first character of a UTF-8 text (1 for ASCII and for a
// byte that starts no character).
size_t FirstCharacter(const std::string& s) {
  if (s.empty()) return 0;
  const auto lead = static_cast<unsigned char>(s[0]);
  // The lead byte tells the length: "é" is the bytes C3 A9, and C3 gives 2. The cap to the text's
  // size keeps the loop below inside a text that ends in mid-character.
  size_t n = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
  n = std::min(n, s.size());
  // Each further byte must be a continuation byte (binary 10xxxxxx). Otherwise the lead byte
  // counts alone, so that a broken character does not swallow the ASCII mark after it.
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return 1;
  return n;
}

// Peels the token from the outside in: hits after the colon, then the cage brackets, then the
// piece itself. "[G-]:2" sets breakable to 2, then caged, and leaves "G-", a bomb of colour Green.
// On false, why holds the reason and the cell may be half filled, so the caller must drop it.
bool ParseCell(const std::string& token, CellText& cell, std::string& why) {
  std::string body = token;
  // Everything after the first colon must be the number, so "R:2:3" is refused for its "2:3".
  if (const auto colon = token.find(':'); colon != std::string::npos) {
    const std::string hits = token.substr(colon + 1);
    if (!Digits(hits)) {
      why = "expected a number of hits after ':'";
      return false;
    }
    cell.breakable = std::stoi(hits);
    // As many hits as a level's breakable tile may take; 0 would be a tile
    // already broken, which a layout writes as a plain cell.
    if (cell.breakable < 1 || cell.breakable > Tile::kMaxBreakableHits) {
      why = "expected 1 to " + std::to_string(Tile::kMaxBreakableHits) + " hits after ':'";
      return false;
    }
    body = token.substr(0, colon);
  }
  if (body.size() >= 2 && body.front() == '[' && body.back() == ']') {
    cell.caged = true;
    body = body.substr(1, body.size() - 2);
    if (body == "." || body == "#") {
      why = "a cage holds a piece";
      return false;
    }
  }
  // The kind is Empty already; hits read above stay, which makes ".:1" a breakable tile with no
  // piece given.
  if (body == ".") return true;
  if (body == "#") {
    if (cell.breakable >= 0) {
      why = "an obstacle cannot also be a breakable tile";
      return false;
    }
    cell.kind = CellText::Kind::Obstacle;
    return true;
  }
  // Bombs without a colour are a mark alone, so they are matched before the first character is
  // taken for a colour letter. Their colour stays None.
  for (const BombKind& kind : kBombKinds)
    if (!kind.coloured() && body == std::string(1, kind.textMark)) {
      cell.kind = CellText::Kind::Bomb;
      cell.bomb = kind.type;
      return true;
    }
  if (!body.empty() && body[0] == '@') {
    cell.kind = CellText::Kind::Collectible;
    // A plain "@" leaves the index at -1, which FormatCell writes back as "@" and not as "@0".
    if (body.size() > 1) {
      if (!Digits(body.substr(1))) {
        why = "expected a template number after '@'";
        return false;
      }
      cell.collectible = std::stoi(body.substr(1));
    }
    return true;
  }
  // A letter that is not ASCII ("é") is named whole, not by its first byte.
  const size_t first = FirstCharacter(body);
  // What is left may be one character and at most one byte of bomb mark. "R--" and the empty
  // inside of "[]" stop here, while "é-" passes and is then reported as an unknown letter.
  if (body.empty() || body.size() - first > 1) {
    why = "expected a cell such as " + CellExamples();
    return false;
  }
  bool known = false;
  for (auto& [letter, value] : kLetters)
    if (body[0] == letter) {
      cell.color = value;
      known = true;
    }
  if (!known) {
    why = "unknown colour letter '" + OneLine(body.substr(0, first)) + "' (one of B C G I M P O R T Y W)";
    return false;
  }
  cell.kind = CellText::Kind::Piece;
  // The letter is known and so a single byte, which leaves a size of 1 (an ordinary piece) or 2 (a
  // letter and a bomb mark).
  if (body.size() == 2) {
    for (const BombKind& kind : kBombKinds)
      if (kind.coloured() && body[1] == kind.textMark) {
        cell.kind = CellText::Kind::Bomb;
        cell.bomb = kind.type;
        return true;
      }
    why = "unknown bomb mark '" + OneLine(body.substr(1)) + "' (one of " + ColouredMarks(" ") + ")";
    return false;
  }
  return true;
}

}  // namespace

// The '?' for a colour without a letter is not accepted by ParseCell, so such a cell can be shown
// but not read back.
char ColorLetter(MatchValue color) {
  for (auto& [letter, value] : kLetters)
    if (value == color) return letter;
  return '?';
}

// Rows are gathered from the top first, because the height, and with it each row's y, is known
// only after the last line. The first fault ends the parse and no partial board is returned.
Result<BoardText> ParseBoardText(const std::string& text) {
  std::vector<std::vector<CellText>> rows;
  int number = 0;
  for (const std::string& line : SplitLines(text)) {
    ++number;
    // Lines of nothing but spaces are skipped yet still counted, so the row number in a message is
    // the line number in the text.
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    std::vector<CellText> row;
    size_t start = 0;
    for (;;) {
      const size_t space = line.find(' ', start);
      const std::string token = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
      CellText cell;
      std::string why;
      // An empty token comes from a leading, trailing or doubled space. Refusing it keeps a typing
      // slip from shifting the cells after it.
      if (token.empty()) return Error{"row " + std::to_string(number) + ": cells are separated by single spaces"};
      if (!ParseCell(token, cell, why))
        return Error{"row " + std::to_string(number) + ", cell " + std::to_string(row.size() + 1) + " " +
                     QuotedName(token) + ": " + why};
      row.push_back(cell);
      if (space == std::string::npos) break;
      start = space + 1;
    }
    if (!rows.empty() && row.size() != rows.front().size())
      return Error{"row " + std::to_string(number) + " has " + std::to_string(row.size()) + " cells, the first row " +
                   std::to_string(rows.front().size())};
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return Error{"the board text has no rows"};
  BoardText out;
  out.height = static_cast<int>(rows.size());
  out.width = static_cast<int>(rows.front().size());
  out.cells.assign(static_cast<size_t>(out.width * out.height), CellText{});
  // The first row of the text becomes the highest y: with three rows, r = 0 goes to y = 2 and r =
  // 2 to y = 0.
  for (int r = 0; r < out.height; ++r)
    for (int x = 0; x < out.width; ++x) out.at(x, out.height - 1 - r) = rows[static_cast<size_t>(r)][static_cast<size_t>(x)];
  return out;
}

// Builds the token in the reverse of the order in which ParseCell takes it apart: piece, then
// brackets, then hits. The hits must stay outside the brackets, as in "[G-]:2".
std::string FormatCell(const CellText& cell) {
  std::string s;
  switch (cell.kind) {
    case CellText::Kind::Empty: s = "."; break;
    case CellText::Kind::Obstacle: s = "#"; break;
    case CellText::Kind::Bomb:
      if (const BombKind* kind = FindBombKind(cell.bomb))
        s = kind->coloured() ? std::string(1, ColorLetter(cell.color)) + kind->textMark : std::string(1, kind->textMark);
      else
        s = "?";
      break;
    case CellText::Kind::Collectible: s = cell.collectible >= 0 ? "@" + std::to_string(cell.collectible) : "@"; break;
    case CellText::Kind::Piece: s = std::string(1, ColorLetter(cell.color)); break;
  }
  if (cell.caged) s = "[" + s + "]";
  if (cell.breakable >= 0) s += ":" + std::to_string(cell.breakable);
  return s;
}

std::vector<std::string> FormatRows(const BoardText& board) {
  std::vector<std::string> rows;
  for (int y = board.height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < board.width; ++x) {
      // The space goes between cells only, since ParseBoardText refuses one at the end of a row.
      if (x) row += ' ';
      row += FormatCell(board.at(x, y));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Every row ends in a newline, the last one too; SplitLines adds no empty line for it when the
// text is read back. A board without rows gives an empty text.
std::string FormatBoardText(const BoardText& board) {
  std::string out;
  for (const std::string& row : FormatRows(board)) out += row + "\n";
  return out;
}

}  // namespace m3::play
