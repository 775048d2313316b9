/*
 * Defines four small enums and, for each one, a constexpr table that pairs its enumerators with
 * text names, so a value can be matched with its name in either direction. The tables specialize
 * EnumNames from Reflect.h. Nothing here ties an enum to its table, so an enumerator added to one
 * needs a row added to the other.
 */
#pragma once
// Values shared by the board, the pieces and the game flow.
#include <utility>

#include "platform/core/Reflect.h"

namespace m3 {

// The numbers matter as well as the names: ScorePopups picks its outline colour by them, Blue
// being entry 0, Yellow 9, Wild 10 and None 11. A value inserted in the middle would shift the
// entries after it.
enum class MatchValue { Blue = 0, Cyan, Green, Indigo, Magenta, Purple, Orange, Red, Teal, Yellow, Wild, None };
enum class TileType { Normal = 0, Obstacle, Breakable };
enum class BombType { None = 0, Column, Row, Adjacent, Color };
enum class LevelCounter { Timer = 0, Moves };

template <>
struct EnumNames<MatchValue> {
  static constexpr std::pair<const char*, MatchValue> values[] = {
      {"Blue", MatchValue::Blue},       {"Cyan", MatchValue::Cyan},     {"Green", MatchValue::Green},
      {"Indigo", MatchValue::Indigo},   {"Magenta", MatchValue::Magenta}, {"Purple", MatchValue::Purple},
      {"Orange", MatchValue::Orange},   {"Red", MatchValue::Red},       {"Teal", MatchValue::Teal},
      {"Yellow", MatchValue::Yellow},   {"Wild", MatchValue::Wild},     {"None", MatchValue::None}};
};
template <>
struct EnumNames<TileType> {
  static constexpr std::pair<const char*, TileType> values[] = {
      {"Normal", TileType::Normal}, {"Obstacle", TileType::Obstacle}, {"Breakable", TileType::Breakable}};
};
template <>
struct EnumNames<BombType> {
  static constexpr std::pair<const char*, BombType> values[] = {{"None", BombType::None},
                                                                {"Column", BombType::Column},
                                                                {"Row", BombType::Row},
                                                                {"Adjacent", BombType::Adjacent},
                                                                {"Color", BombType::Color}};
};
template <>
struct EnumNames<LevelCounter> {
  static constexpr std::pair<const char*, LevelCounter> values[] = {{"Timer", LevelCounter::Timer},
                                                                    {"Moves", LevelCounter::Moves}};
};

}  // namespace m3
