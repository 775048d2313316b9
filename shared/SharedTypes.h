#pragma once
// Values shared by the board, the pieces and the game flow.
#include <array>
#include <utility>
#include <vector>

#include "platform/core/Reflect.h"

namespace m3 {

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

// The templates a board makes bombs from: a list with one per colour for a
// coloured kind, a single template for a colourless one.
struct BombTemplates {
  std::vector<Prefab> rowBombPrefabs;
  std::vector<Prefab> columnBombPrefabs;
  std::vector<Prefab> adjacentBombPrefabs;
  Prefab colorBombPrefab;
};

// Each bomb kind once. Scene data, the trace, the board text, the messages and
// the board's template fields all read their names from here; what a kind
// clears is Board::BombArea. The rows' order is the order of the board text's
// marks and of the board's fields; the enum's values order the scene names.
struct BombKind {
  BombType type;
  const char* sceneName;   // The Bomb's bombType in scene data.
  const char* traceName;   // The kind of a "bomb" trace event.
  char textMark;           // Board text: after the colour letter ("R|"), or the whole cell when colourless ("*").
  const char* what;        // In messages: "the level has no column bomb template".
  const char* fieldName;   // The board's template field.
  const char* fieldDoc;
  std::vector<Prefab> BombTemplates::*prefabs = nullptr;  // Coloured kinds.
  Prefab BombTemplates::*prefab = nullptr;                // Colourless kinds.
  constexpr bool coloured() const { return prefabs != nullptr; }
};

inline constexpr BombKind kBombKinds[] = {
    {BombType::Row, "Row", "row", '-', "row bomb", "rowBombPrefabs", "Row bombs, one per colour.",
     &BombTemplates::rowBombPrefabs},
    {BombType::Column, "Column", "column", '|', "column bomb", "columnBombPrefabs", "Column bombs, one per colour.",
     &BombTemplates::columnBombPrefabs},
    {BombType::Adjacent, "Adjacent", "adjacent", '+', "adjacent bomb", "adjacentBombPrefabs",
     "Adjacent bombs, one per colour.", &BombTemplates::adjacentBombPrefabs},
    {BombType::Color, "Color", "color", '*', "colour bomb", "colorBombPrefab", "The colour bomb.", nullptr,
     &BombTemplates::colorBombPrefab},
};

// The row of a kind; null for None.
constexpr const BombKind* FindBombKind(BombType type) {
  for (const BombKind& kind : kBombKinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

constexpr auto BombSceneNames() {
  std::array<std::pair<const char*, BombType>, std::size(kBombKinds) + 1> names{};
  names[0] = {"None", BombType::None};
  for (const BombKind& kind : kBombKinds) names[static_cast<size_t>(kind.type)] = {kind.sceneName, kind.type};
  return names;
}

// The rows cover the enum's values without gaps, and a mark stands for one kind only.
static_assert([] {
  for (auto& [name, type] : BombSceneNames())
    if (!name) return false;
  for (const BombKind& a : kBombKinds)
    for (const BombKind& b : kBombKinds)
      if (&a != &b && a.textMark == b.textMark) return false;
  return true;
}());

template <>
struct EnumNames<BombType> {
  static constexpr auto values = BombSceneNames();
};
template <>
struct EnumNames<LevelCounter> {
  static constexpr std::pair<const char*, LevelCounter> values[] = {{"Timer", LevelCounter::Timer},
                                                                    {"Moves", LevelCounter::Moves}};
};

}  // namespace m3
