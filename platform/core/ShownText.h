#pragma once
// Text from files, saves and the command line (names, paths, words of a
// script) put into a message. A message is one short line whatever the text
// holds: control characters show escaped ("\n", "\x1b"), so no terminal
// escape reaches the terminal and no name breaks the line; bytes that are
// not UTF-8 show escaped too, so a message can always be written into a
// JSON trace; and a name too long to read keeps its start and its end.
#include <string>
#include <string_view>

namespace m3 {

// Control characters and bytes that are not UTF-8 as escapes; the rest as
// it is.
std::string OneLine(std::string_view text);

// The longest name a message shows whole, in bytes.
constexpr size_t kLongestShownName = 100;

// OneLine, and a longer name shortened to its start, "...", and its end.
std::string ShownName(std::string_view text);

}  // namespace m3
