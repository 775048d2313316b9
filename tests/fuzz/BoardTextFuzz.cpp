// The board text: parsed, printed and parsed again gives the same board;
// bad text gives one line.
#include <string>

#include "tests/fuzz/FuzzSupport.h"
#include "play/BoardText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace m3;
  // The length is passed along, so zero bytes inside the input reach the parser instead of ending
  // the text early.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = play::ParseBoardText(text);
  if (!parsed) {
    fuzz::ExpectOneLine(parsed.error() + "\n", "board text");
    return 0;
  }
  const play::BoardText& board = *parsed;
  // Both factors are widened before the product, so a large width and height cannot overflow int.
  // The sign tests come first because a negative number would turn into a huge size_t.
  fuzz::Expect(board.width > 0 && board.height > 0 &&
                   board.cells.size() == static_cast<size_t>(board.width) * static_cast<size_t>(board.height),
               "the board's size does not match its cells");
  const std::string printed = play::FormatBoardText(board);
  const auto reread = play::ParseBoardText(printed);
  fuzz::Expect(reread.has_value(), "printed board text does not parse: " + reread.error(), printed);
  const play::BoardText& again = *reread;
  fuzz::Expect(again.width == board.width && again.height == board.height && again.cells == board.cells,
               "printed board text reads back differently", printed);
  // The comparison is with the first printing, not with the input, which may spell the same board
  // in another way.
  fuzz::Expect(play::FormatBoardText(again) == printed, "board text prints differently the second time", printed);
  return 0;
}
