#pragma once
// The one conversion between a board and its text. Text to board names, for
// each cell, the level's own templates (its colour pieces, its bombs, its
// collectibles by number, its obstacle and breakable tiles) as the starting
// layout; board to text reads the grid back, a collectible by the number of
// the level template it was cloned from.
#include "board/Board.h"
#include "platform/core/Result.h"
#include "play/BoardText.h"

namespace m3::play {

// Replaces the board's starting tiles, pieces and cages with the text's (its size
// must be the board's); empty cells are filled as usual when the board is
// set up. One line when the level lacks a template the text asks for:
// "cell (x, y) \"R|\": the level has no column bomb template of that kind".
Result<> LayOutBoard(Engine& engine, Board& board, const BoardText& text);

// The board as it stands; empty before the board is set up.
BoardText ReadBoard(const Board& board);

}  // namespace m3::play
