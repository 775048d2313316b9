/*
 * Checks two outputs generated from one component registry: a JSON schema for scenes and a
 * Markdown reference. Each test builds its own registry through Types(), so they share no state
 * and can run in any order. The registry holds a concrete type with numbers, an enum and lists,
 * and an abstract type, which the schema must leave out but the reference must still describe.
 */
#include "platform/core/SceneSchema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/ReflectCodecs.h"

using namespace m3;
using ::testing::HasSubstr;

namespace {

enum class Flavour { Sweet, Sour };

class Gadget : public Component {
 public:
  struct Slot {
    Prefab prefab;
    int x = 0;
    static void Describe(RecordBuilder<Slot>& r) {
      r.Field("prefab", &Slot::prefab, "What goes there.");
      r.Field("x", &Slot::x, "Column.", {.min = 0});
    }
  };
  int level = 3;
  float chance = 0.1f;
  Flavour flavour = Flavour::Sour;
  std::vector<Prefab> prefabs;
  std::vector<Slot> slots;
  std::vector<ActionBinding> onTap;
  void Tap() {}
};

// The pure virtual method makes this type impossible to instantiate, so it can be registered but
// not placed.
class Base : public Component {
 public:
  virtual void Hook() = 0;
};

}  // namespace

// A specialization cannot be declared inside the unnamed namespace, which is why that closes here
// and reopens below. It must also come before the first use that would instantiate the template
// for Flavour.
template <>
struct m3::EnumNames<Flavour> {
  static constexpr std::pair<const char*, Flavour> values[] = {{"Sweet", Flavour::Sweet}, {"Sour", Flavour::Sour}};
};

namespace {

TypeRegistry Types() {
  TypeRegistry t;
  t.Add<Gadget>("Gadget", "A test gadget.", [](TypeBuilder<Gadget>& b) {
    // The pipe in the description is deliberate: the reference test expects it escaped, since a
    // bare one would split the table cell.
    b.Field("level", &Gadget::level, "How far | along.", {.min = 1, .max = 9});
    b.Field("chance", &Gadget::chance, "Odds.", {.max = 1});
    b.Field("flavour", &Gadget::flavour, "Taste.");
    b.Field("prefabs", &Gadget::prefabs, "Templates.");
    b.Field("slots", &Gadget::slots, "Placements.");
    b.Field("onTap", &Gadget::onTap, "Actions.");
    b.Action("Tap", &Gadget::Tap);
  });
  t.Add<Base>("Base", "Abstract.");
  return t;
}

TEST(SceneSchema, DescribesEachPlaceableTypeWithItsFieldsRangesAndDefaults) {
  const TypeRegistry types = Types();
  const nlohmann::ordered_json s = SceneSchema(types);
  EXPECT_EQ(s["definitions"]["component"]["properties"]["type"]["enum"], nlohmann::ordered_json::array({"Gadget"}));
  EXPECT_FALSE(s["definitions"].contains("component.Base"));

  const auto& g = s["definitions"]["component.Gadget"];
  EXPECT_EQ(g["additionalProperties"], false);
  const auto& p = g["properties"];
  EXPECT_EQ(p["type"]["const"], "Gadget");
  EXPECT_EQ(p["level"]["minimum"], 1.0);
  EXPECT_EQ(p["level"]["maximum"], 9.0);
  EXPECT_EQ(p["level"]["default"], 3);
  // Widened to double, 0.1f is about 0.100000001, so this exact comparison fails if the default is
  // merely cast.
  EXPECT_EQ(p["chance"]["default"], 0.1) << "a float default reads as written";
  EXPECT_FALSE(p["chance"].contains("minimum"));
  EXPECT_EQ(p["flavour"]["enum"], nlohmann::ordered_json::array({"Sweet", "Sour"}));
  EXPECT_EQ(p["prefabs"]["items"]["$ref"], "#/definitions/reference");
  EXPECT_EQ(p["slots"]["items"]["properties"]["x"]["minimum"], 0.0);
  EXPECT_EQ(p["onTap"]["items"]["properties"]["action"]["enum"], nlohmann::ordered_json::array({"Gadget.Tap"}));
}

TEST(SceneSchema, ReferenceListsEveryFieldWithTypeDefaultAndRange) {
  const std::string md = ComponentReference(Types());
  EXPECT_THAT(md, HasSubstr("## Gadget\n\nA test gadget.\n"));
  EXPECT_THAT(md, HasSubstr("| `level` | integer, 1 to 9 | `3` | How far \\| along. |"));
  EXPECT_THAT(md, HasSubstr("| `chance` | number, at most 1 | `0.1` | Odds. |"));
  EXPECT_THAT(md, HasSubstr("| `flavour` | one of `Sweet`, `Sour` | `\"Sour\"` |"));
  // The range of x shows up in the schema only; the nested summary here gives just its type.
  EXPECT_THAT(md, HasSubstr("| `slots` | list of {prefab: template (\"@id\"), x: integer} | empty |"));
  EXPECT_THAT(md, HasSubstr("`Gadget.Tap`"));
  EXPECT_THAT(md, HasSubstr("## Base\n\nAbstract.\n\nA base type"));
}

}  // namespace
