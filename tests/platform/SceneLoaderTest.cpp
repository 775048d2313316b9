/*
 * Loads scene files through LevelLibrary and checks both sides: a bad file gives one error line
 * naming the file and the path within it and builds nothing, while a good one builds objects,
 * templates, references and assets as written. Tests write JSON, pictures and sounds into a
 * temporary folder, load them into an engine that knows the small component types registered here,
 * and inspect the world. Probe logs its creation and activation into a global list, which shows
 * the order of those steps and that failed loads create none. Counts of parsed files and loaded
 * assets show what is cached.
 */
#include "platform/core/SceneLoader.h"
#include "platform/files/FolderSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Routine.h"
#include "platform/headless/Headless.h"
#include "tests/platform/SceneTestSupport.h"

using namespace m3;
using m3::test::TempLevels;
using ::testing::HasSubstr;

namespace {

// Global because the loader creates the components, which leaves a test no chance to hand them a
// log before OnCreate runs. The fixture empties it for every test.
std::vector<std::string> g_events;  // Creation and activation steps, in order.

enum class Mode { Calm, Busy };

// A plain record nested in a component's list. Describe names the keys a file may use, so an entry
// with "y" is refused as an unknown field.
struct Spot {
  Prefab prefab;
  int x = 0;
  static void Describe(RecordBuilder<Spot>& r) {
    r.Field("prefab", &Spot::prefab);
    r.Field("x", &Spot::x);
  }
};

// Has a field for each kind of value the tests read from a file. The initial values matter: a
// field left out of the file must keep them, and one test checks 7, 1.5 and "probe" on an object
// that sets none. OnCreate and OnActivate write the object's name, not the component's, into the
// shared list.
class Probe : public Component {
 public:
  int count = 7;
  float speed = 1.5f;
  bool flag = false;
  std::string label = "probe";
  Mode mode = Mode::Calm;
  Vec3 offset;
  Color tint;
  int small = 0;
  Ref<GameObject> target;
  Prefab prefab;
  std::vector<Prefab> prefabs;
  Ref<Probe> partner;
  SpriteRef sprite;
  AudioClipRef sound;
  MaterialRef material;
  std::vector<Spot> spots;
  std::vector<ActionBinding> onPoke;
  int pokes = 0;

  void OnCreate() override { g_events.push_back("create " + gameObject().name); }
  void OnActivate() override { g_events.push_back("activate " + gameObject().name); }
  // Called by name through an action binding; the counter shows which object's Probe was reached.
  void Poke() { ++pokes; }
};

// Starts an endless routine when activated, not when created. The scheduler's live count therefore
// tells how many Tickers have been activated and are still alive, and a fresh one starts again
// from zero ticks.
class Ticker : public Component {
 public:
  int ticks = 0;
  void OnActivate() override { StartRoutine(*this, Tick()); }
  Routine Tick() {
    for (;;) {
      co_await NextFrame();
      ++ticks;
    }
  }
};

// Cannot be constructed because Area is pure virtual. It is registered all the same, so that
// naming it in a scene gives an error about a base type and not about an unknown one.
class Shape : public Component {
 public:
  virtual float Area() const = 0;
};

}  // namespace

// A specialization must stand in a namespace that encloses m3, which is why the unnamed namespace
// is closed before it and opened again after. It also has to come before TestTypes, which
// registers a field of this enum.
template <>
struct m3::EnumNames<Mode> {
  static constexpr std::pair<const char*, Mode> values[] = {{"Calm", Mode::Calm}, {"Busy", Mode::Busy}};
};

namespace {

// Builds the registry on the first call and returns the same one afterwards. It is allocated and
// kept until the program ends, so engines and libraries that hold its address can be destroyed at
// any time without outliving it.
const TypeRegistry& TestTypes() {
  static const TypeRegistry* types = [] {
    auto* t = new TypeRegistry();
    t->Add<Probe>("Probe", "A component with a field of every kind.", [](TypeBuilder<Probe>& b) {
      b.Field("count", &Probe::count);
      b.Field("speed", &Probe::speed);
      b.Field("flag", &Probe::flag);
      b.Field("label", &Probe::label);
      b.Field("mode", &Probe::mode);
      b.Field("offset", &Probe::offset);
      b.Field("tint", &Probe::tint);
      // Both bounds are part of the range: 11 is refused with "expected an integer from 0 to 10".
      // The override test gives 12 and meets the same check.
      b.Field("small", &Probe::small, "", {.min = 0, .max = 10});
      b.Field("target", &Probe::target);
      b.Field("prefab", &Probe::prefab);
      b.Field("prefabs", &Probe::prefabs);
      b.Field("partner", &Probe::partner);
      b.Field("sprite", &Probe::sprite);
      b.Field("sound", &Probe::sound);
      b.Field("material", &Probe::material);
      b.Field("spots", &Probe::spots);
      b.Field("onPoke", &Probe::onPoke);
      // Scene files name this action with its type in front, as "Probe.Poke".
      b.Action("Poke", &Probe::Poke);
    });
    t->Add<Ticker>("Ticker", "Counts frames in a routine.");
    t->Add<Shape>("Shape", "An abstract base.");
    return t;
  }();
  return *types;
}

// A scene file with one object holding one component with the given fields.
std::string OneProbe(const std::string& fields, const std::string& more = "") {
  // The comma after the type is added only when there are fields, so an empty argument still gives
  // valid JSON. Text in the second argument follows the object inside the list and must bring its
  // own leading comma. The object has the id "a", so the fields can refer to it as "#a", and
  // errors in them start at objects[0].components[0].
  return R"({"objects": [{"id": "a", "components": [{"type": "Probe")" + std::string(fields.empty() ? "" : ", ") +
         fields + "}]}" + more + "]}";
}

struct LoadFixture : ::testing::Test {
  // Declared first because the library's initializer uses the folder's path, and members are built
  // in the order they are declared.
  TempLevels levels;
  // Reads the folder only when asked for a file; made before the engine, which it outlives.
  LevelLibrary library{FolderSource::Open(levels.root), TestTypes()};
  Engine engine;
  LoadFixture() {
    // The list outlives a test, so steps recorded by an earlier one in the same process would
    // otherwise be counted here.
    g_events.clear();
    engine.SetTypes(&TestTypes());
  }
};

// --- Bad scene files ---------------------------------------------------------------

struct BadScene {
  // Also becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // The scene is bad.json.
  // Pieces that must all occur in the error. Some cases give the line from its start with the file
  // name, others just the part that matters to them.
  std::vector<std::string> fragments;
  // Prepares what plain files cannot express, such as symbolic links. The default lets the other
  // cases leave it out.
  std::function<void(const TempLevels&)> setup = {};
};

// The brackets are balanced, so depth is the one thing wrong with the text. At 100000 levels, a
// parser that recursed without a limit could exhaust the stack before it reported anything.
std::string Nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

// Gives the cases, each with its files and the error pieces to look for. Lines and columns count
// from 1. In NestedTooDeep the outer object is level 1 at column 1 and the first bracket is level
// 2 at column 13, so level 129, the first one too deep, stands at column 140. In MalformedInclude
// the stray brace is the 16th character.
std::vector<BadScene> BadScenes() {
  // A second object without components, for references that need a Probe or an action target and
  // must not find one.
  const std::string plain = R"(, {"id": "plain"})";
  // An error inside an included file names that file, while a bad include entry names the file
  // holding the entry. The number cases fail at different stages: 18446744073709551615 does not
  // fit a 32-bit field, 1e300 fits a double but not a float, and 1e400 fits no double, so it is
  // refused before its field's type matters. SoundCutShort keeps 60 bytes of a sound with 100
  // bytes of data, so the data chunk claims more than the file holds. IncludeCycle spells one path
  // with "./" to show that paths are normalized before they are compared.
  return {
      {"MalformedJson", {{"bad.json", "{\"objects\": [\n  }"}}, {"bad.json: line 2, column 3: malformed JSON"}},
      {"EmptyFile", {{"bad.json", ""}}, {"bad.json: line 1, column 1: malformed JSON"}},
      {"TopLevelNotAnObject", {{"bad.json", "[1]"}}, {"bad.json: expected an object", "found a list"}},
      {"DuplicateKey", {{"bad.json", R"({"objects": [{"name": "x", "name": "y"}]})"}},
       {"bad.json: objects[0].name: the key \"name\" appears twice"}},
      {"NestedTooDeep", {{"bad.json", "{\"objects\": " + Nested(100000) + "}"}},
       {"bad.json: line 1, column 140: lists and objects are nested more than 128 levels deep"}},
      {"UnknownTopKey", {{"bad.json", R"({"objets": []})"}}, {"bad.json: objets: unknown key \"objets\""}},
      {"UnknownObjectKey", {{"bad.json", R"({"objects": [{"positon": [0, 0]}]})"}},
       {"bad.json: objects[0].positon: unknown key \"positon\""}},
      {"ObjectsNotAList", {{"bad.json", R"({"objects": {}})"}}, {"objects: expected a list of objects, found an object"}},
      {"PositionOfOneNumber", {{"bad.json", R"({"objects": [{"position": [1]}]})"}},
       {"objects[0].position: expected [x, y] or [x, y, z], found a list"}},
      {"EmptyId", {{"bad.json", R"({"objects": [{"id": ""}]})"}}, {"objects[0].id: expected an id, found an empty string"}},
      {"EmptySceneName", {{"bad.json", R"({"name": "", "objects": []})"}}, {"bad.json: name: expected a scene name"}},
      {"MissingComponentType", {{"bad.json", R"({"objects": [{"components": [{"count": 1}]}]})"}},
       {"objects[0].components[0]: expected a \"type\" naming the component type, found none"}},
      {"UnknownComponentType", {{"bad.json", R"({"objects": [{"components": [{"type": "Prob"}]}]})"}},
       {"bad.json: objects[0].components[0].type: unknown component type \"Prob\" (did you mean \"Probe\"?)"}},
      // Found by fuzzing: a name with a line break in it broke the error in two.
      {"ControlCharactersInNames", {{"bad.json", R"({"objects": [{"components": [{"type": "Pro\nbe\u0001"}]}]})"}},
       {"bad.json: objects[0].components[0].type: unknown component type \"Pro\\nbe\\x01\""}},
      {"ControlCharactersInKeys", {{"bad.json", R"({"objects": [{"na\tme": 1}]})"}},
       {"bad.json: objects[0].na\\tme: unknown key \"na\\tme\""}},
      {"AbstractComponentType", {{"bad.json", R"({"objects": [{"components": [{"type": "Shape"}]}]})"}},
       {"components[0].type: \"Shape\" is a base type"}},
      {"UnknownField", {{"bad.json", OneProbe(R"("cuont": 1)")}},
       {"bad.json: objects[0].components[0].cuont: unknown field \"cuont\" of Probe (did you mean \"count\"?)"}},
      {"WrongValueType", {{"bad.json", OneProbe(R"("count": "three")")}},
       {"bad.json: objects[0].components[0].count: expected an integer, found the string \"three\""}},
      {"FractionForInteger", {{"bad.json", OneProbe(R"("count": 2.5)")}}, {"count: expected an integer, found the number 2.5"}},
      {"HugeUnsignedInteger", {{"bad.json", OneProbe(R"("count": 18446744073709551615)")}},
       {"count: expected a 32-bit integer, found the number 18446744073709551615"}},
      {"FloatBeyondRange", {{"bad.json", OneProbe(R"("speed": 1e300)")}}, {"speed: expected a number within the range of a float"}},
      {"UnknownEnumName", {{"bad.json", OneProbe(R"("mode": "Sleepy")")}},
       {"mode: expected one of Calm, Busy, found the string \"Sleepy\""}},
      {"WrongElementInList", {{"bad.json", OneProbe(R"("prefabs": [null, 5])")}},
       {"objects[0].components[0].prefabs[1]: expected a reference \"#id\" or \"@template\", found the number 5"}},
      {"UnknownRecordField", {{"bad.json", OneProbe(R"("spots": [{"y": 1}])")}}, {"spots[0].y: unknown field \"y\""}},
      {"ValueAboveItsRange", {{"bad.json", OneProbe(R"("small": 11)")}},
       {"bad.json: objects[0].components[0].small: expected an integer from 0 to 10, found the number 11"}},
      {"DanglingObjectReference", {{"bad.json", OneProbe(R"("target": "#nobody")")}},
       {"bad.json: objects[0].components[0].target: no object with the id \"nobody\" in this scene"}},
      {"DanglingTemplateReference", {{"bad.json", OneProbe(R"("prefab": "@Nope")")}},
       {"objects[0].components[0].prefab: no template with the id \"Nope\""}},
      {"ObjectNamedAsTemplate", {{"bad.json", OneProbe(R"("prefab": "@a")")}},
       {"no template with the id \"a\" (to name the object, write \"#a\")"}},
      {"TemplateReachingIntoTheScene",
       {{"bad.json", R"({"templates": [{"id": "T", "components": [{"type": "Probe", "target": "#a"}]}],
                        "objects": [{"id": "a"}]})"}},
       {"bad.json: templates[0].components[0].target: no object with the id \"a\" in the template \"T\""}},
      {"ComponentReferenceToObjectWithout", {{"bad.json", OneProbe(R"("partner": "#plain")", plain)}},
       {"components[0].partner: the object \"#plain\" has no Probe component"}},
      {"UnknownAction", {{"bad.json", OneProbe(R"("onPoke": [{"target": "#a", "action": "Probe.Nope"}])")}},
       {"onPoke[0].action: unknown action \"Probe.Nope\""}},
      {"ActionTargetWithoutItsComponent",
       {{"bad.json", OneProbe(R"("onPoke": [{"target": "#plain", "action": "Probe.Poke"}])", plain)}},
       {"onPoke[0].target: the object \"#plain\" has no Probe component"}},
      {"DuplicateId", {{"bad.json", R"({"objects": [{"id": "a"}, {"id": "a"}]})"}},
       {"bad.json: objects[1].id: the id \"a\" is already used by objects[0]"}},
      {"ChildRepeatsItsParentsId", {{"bad.json", R"({"objects": [{"id": "a", "children": [{"id": "a"}]}]})"}},
       {"objects[0].children[0].id: the id \"a\" is already used by objects[0]"}},
      {"TemplateWithoutId", {{"bad.json", R"({"templates": [{"name": "T"}]})"}},
       {"bad.json: templates[0]: expected an \"id\" for the template, found none"}},
      {"DuplicateTemplateAcrossIncludes",
       {{"templates/a.json", R"({"templates": [{"id": "T"}]})"},
        {"bad.json", R"({"include": ["templates/a.json"], "templates": [{"id": "T"}]})"}},
       {"bad.json: templates[0].id: the template id \"T\" is already used by templates[0] in templates/a.json"}},
      {"IncludeCycle",
       {{"templates/a.json", R"({"include": ["templates/b.json"]})"},
        {"templates/b.json", R"({"include": ["templates/./a.json"]})"},
        {"bad.json", R"({"include": ["templates/a.json"]})"}},
       {"templates/b.json: include[0]: the includes form a cycle: templates/a.json -> templates/b.json -> templates/a.json"}},
      {"SceneIncludingItself", {{"bad.json", R"({"include": ["bad.json"]})"}},
       {"bad.json: include[0]: the includes form a cycle: bad.json -> bad.json"}},
      {"IncludedFileWithObjects",
       {{"templates/a.json", R"({"objects": []})"}, {"bad.json", R"({"include": ["templates/a.json"]})"}},
       {"templates/a.json: objects: an included file holds only \"include\" and \"templates\""}},
      {"MissingInclude", {{"bad.json", R"({"include": ["templates/none.json"]})"}},
       {"bad.json: include[0]: cannot find the file \"templates/none.json\""}},
      {"MalformedInclude", {{"t.json", "{\"templates\": [}"}, {"bad.json", R"({"include": ["t.json"]})"}},
       {"t.json: line 1, column 16: malformed JSON"}},
      // Well-formed JSON, but no double holds it: named where it stands.
      {"NumberTooLargeToHold", {{"bad.json", OneProbe(R"("count": 1e400)")}},
       {"bad.json: objects[0].components[0].count: expected a number of at most 1.8e308 in size, found 1e400"}},
      {"NumberTooLargeToHoldAtTheTop", {{"bad.json", "\n  -1e999"}},
       {"bad.json: line 2, column 3: expected a number of at most 1.8e308 in size, found -1e999"}},
      {"ErrorInsideAnIncludedTemplate",
       {{"t.json", R"({"templates": [{"id": "T", "components": [{"type": "Probe", "count": true}]}]})"},
        {"bad.json", R"({"include": ["t.json"]})"}},
       {"t.json: templates[0].components[0].count: expected an integer, found true"}},
      {"IncludeLeavingTheFolder", {{"bad.json", R"({"include": ["templates/../../outside.json"]})"}},
       {"bad.json: include[0]: the path \"templates/../../outside.json\" leaves the levels folder"}},
      {"AbsoluteInclude", {{"bad.json", R"({"include": ["/etc/hostname"]})"}},
       {"include[0]: the path \"/etc/hostname\" is absolute"}},
      {"AssetThroughASymlinkOut", {{"bad.json", OneProbe(R"("sprite": "assets/out.png")")}},
       {"sprite: the path \"assets/out.png\" leaves the levels folder through a symbolic link"},
       [](const TempLevels& l) {
         // The link's target exists and is a proper picture, so the refusal can only come from
         // where the link leads, not from a missing or unreadable file.
         TempLevels::WriteAt(l.base / "secret.png", m3::test::PngBytes());
         std::filesystem::create_directories(l.root / "assets");
         std::filesystem::create_symlink(l.base / "secret.png", l.root / "assets" / "out.png");
       }},
      {"IncludeThroughASymlinkedFolderOut", {{"bad.json", R"({"include": ["shared/t.json"]})"}},
       {"include[0]: the path \"shared/t.json\" leaves the levels folder through a symbolic link"},
       [](const TempLevels& l) {
         // Here the folder is the link and the file inside it is an ordinary one, so checking just
         // the last part of the path would miss it.
         TempLevels::WriteAt(l.base / "elsewhere" / "t.json", R"({"templates": []})");
         std::filesystem::create_directory_symlink(l.base / "elsewhere", l.root / "shared");
       }},
      {"MissingAsset", {{"bad.json", OneProbe(R"("sprite": "assets/none.png")")}},
       {"bad.json: objects[0].components[0].sprite: cannot find the file \"assets/none.png\""}},
      {"AssetPathNotAString", {{"bad.json", OneProbe(R"("sound": 3)")}},
       {"sound: expected a path to a WAV sound, found the number 3"}},
      {"PictureThatIsNotAPng", {{"assets/fake.png", "GIF89a"}, {"bad.json", OneProbe(R"("material": "assets/fake.png")")}},
       {"material: \"assets/fake.png\" is not a PNG picture"}},
      {"SoundWithoutRiffHeader", {{"a.wav", "hello"}, {"bad.json", OneProbe(R"("sound": "a.wav")")}},
       {"sound: \"a.wav\" is not a usable WAV sound: it has no RIFF/WAVE header"}},
      {"SoundWithoutChunks",
       {{"a.wav", "RIFF" + m3::test::Le32(4) + "WAVE"}, {"bad.json", OneProbe(R"("sound": "a.wav")")}},
       {"\"a.wav\" is not a usable WAV sound: it has no format chunk"}},
      {"SoundCutShort",
       {{"a.wav", m3::test::WavBytes(8000, 1, 8, 100).substr(0, 60)}, {"bad.json", OneProbe(R"("sound": "a.wav")")}},
       {"\"a.wav\" is not a usable WAV sound: its \"data\" chunk runs past the end of the file"}},
      {"UnknownTemplateTakenIn", {{"bad.json", R"({"objects": [{"template": "@Nope"}]})"}},
       {"bad.json: objects[0].template: no template with the id \"Nope\""}},
      {"TemplateTakenInWithoutAt", {{"bad.json", R"({"templates": [{"id": "T"}], "objects": [{"template": "T"}]})"}},
       {"objects[0].template: expected a template \"@id\", found the string \"T\""}},
      {"TemplateTakenInInsideATemplate",
       {{"bad.json", R"({"templates": [{"id": "T"}, {"id": "U", "children": [{"template": "@T"}]}]})"}},
       {"bad.json: templates[1].children[0].template: only an object of the scene can take in a template"}},
      {"OverridesWithoutTemplate", {{"bad.json", R"({"objects": [{"overrides": {}}]})"}},
       {"objects[0].overrides: overrides go with a \"template\""}},
      {"OverrideOfAnObjectNotInTheTemplate",
       {{"bad.json", R"({"templates": [{"id": "T", "children": [{"id": "arm"}]}],
                        "objects": [{"id": "x"}, {"template": "@T", "overrides": {"x": {"active": false}}}]})"}},
       {"bad.json: objects[1].overrides.x: no object with the id \"x\" in the template \"T\""}},
      {"TemplateIdClashingWithTheScene",
       {{"bad.json", R"({"templates": [{"id": "T", "children": [{"id": "arm"}]}],
                        "objects": [{"id": "arm"}, {"template": "@T"}]})"}},
       {"objects[1].template: the id \"arm\" of the template \"T\" is already used by objects[0]"}},
      {"UnknownOverrideKey",
       {{"bad.json", R"({"templates": [{"id": "T"}], "objects": [{"template": "@T", "overrides": {"T": {"kids": []}}}]})"}},
       {"objects[0].overrides.T.kids: unknown key \"kids\" (an override holds"}},
      {"BadFieldInAnOverride",
       {{"bad.json", R"({"templates": [{"id": "T", "components": [{"type": "Probe"}]}],
                        "objects": [{"template": "@T", "overrides": {"T": {"components": [{"type": "Probe", "small": 12}]}}}]})"}},
       {"bad.json: objects[0].overrides.T.components[0].small: expected an integer from 0 to 10, found the number 12"}},
      {"SoundWithZeroByteRate",
       {{"a.wav", m3::test::WavBytes(0, 1, 8, 10)}, {"bad.json", OneProbe(R"("sound": "a.wav")")}},
       {"its format chunk gives no channels, sample rate or byte rate"}},
  };
}

// Adds the case as a parameter to the usual fixture, so each case gets its own folder, library and
// engine.
class BadSceneTest : public LoadFixture, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, GivesOneLineNamingFileAndPathAndBuildsNothing) {
  const BadScene& c = GetParam();
  // All files are written before the load, so the order of the list does not matter and an
  // included file may come first.
  for (auto& [path, text] : c.files) levels.Write(path, text);
  if (c.setup) c.setup(levels);
  std::string error;
  error = library.Load(engine, "bad.json").error();
  EXPECT_NE(error, "");
  for (const std::string& fragment : c.fragments) EXPECT_THAT(error, HasSubstr(fragment));
  // The error must stay on one line even when a name in the file holds a line break, which the
  // loader writes out as \n.
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // Even a fault in the last field of a file must be found before the first object is made.
  EXPECT_EQ(engine.world().ObjectCount(), 0u);
  EXPECT_TRUE(g_events.empty());
}

// Registered to be compiled when first loaded, a bad file gives the line it
// gives now: at once when it does not parse or its name is not a name, else
// from that load, which builds nothing.
TEST_P(BadSceneTest, RegisteredLaterGivesTheSameLine) {
  const BadScene& c = GetParam();
  for (auto& [path, text] : c.files) levels.Write(path, text);
  if (c.setup) c.setup(levels);
  // Computed with a separate library and engine, so nothing it parsed or cached can help the
  // library under test. Only the folder is shared.
  const std::string now = [&] {
    LevelLibrary other(FolderSource::Open(levels.root), TestTypes());
    Engine e;
    e.SetTypes(&TestTypes());
    return other.Load(e, "bad.json").error();
  }();
  // Starts the list afresh, so that the check at the end covers the registered load alone.
  g_events.clear();
  const Result<std::string> name = library.RegisterLater(engine, "bad.json");
  // The error may come from either step. When registering already fails there is no name to load,
  // so its own error is compared; otherwise the load has to give the line.
  EXPECT_EQ(name ? engine.scenes().LoadNow(*name).error() : name.error(), now);
  EXPECT_EQ(engine.world().ObjectCount(), 0u);
  EXPECT_TRUE(g_events.empty());
}

// Names each test after its case, so a failing run shows, for example, DuplicateKey in place of an
// index.
INSTANTIATE_TEST_SUITE_P(SceneLoader, BadSceneTest, ::testing::ValuesIn(BadScenes()),
                         [](const ::testing::TestParamInfo<BadScene>& p) { return std::string(p.param.name); });

TEST_F(LoadFixture, FailedLoadLeavesNoObjectOfTheOldSceneOrTheNewOne) {
  levels.Write("good.json", R"({"objects": [{"id": "a", "components": [{"type": "Ticker"}]}]})");
  // Three objects, with the fault in the first, so that any of them built by mistake would show up
  // in the object count.
  levels.Write("bad.json", OneProbe(R"("target": "#nobody")", R"(, {"id": "b"}, {"id": "c"})"));
  ASSERT_EQ(library.Load(engine, "good.json").error(), "");
  HeadlessRunner run(engine);
  // Ticker starts its routine when activated, which takes a frame; without it the live count below
  // would be zero before the failing load as well.
  run.Frame();
  ASSERT_EQ(engine.scheduler().LiveCount(), 1u);
  std::string error;
  error = library.Load(engine, "bad.json").error();
  EXPECT_NE(error, "");
  // The old scene is gone too: a failed load ends with an empty world, not with the previous scene
  // still running.
  EXPECT_EQ(engine.world().ObjectCount(), 0u);
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
  run.Frame();  // Nothing left to run or activate.
  EXPECT_TRUE(g_events.empty());
}

TEST_F(LoadFixture, FileOutsideTheFolderIsRefusedAsTheSceneItself) {
  std::string error;
  // No such file is written, yet the error is about the path and not about a missing file, so the
  // path is judged before the file is looked for.
  error = library.Load(engine, "../x.json", "x.json").error();
  EXPECT_EQ(error, "x.json: the path \"../x.json\" leaves the levels folder");
}

// --- Good scenes ---------------------------------------------------------------------

TEST_F(LoadFixture, BuildsObjectsWithTheirFieldsAndKeepsDefaultsOfFieldsLeftOut) {
  levels.Write("assets/a.png", m3::test::PngBytes());
  // The root refers to "#leaf" before the leaf appears in the file, so references must be resolved
  // after the objects are known. The empty object at the end checks the defaults.
  levels.Write("good.json", R"({
    "name": "proving ground",
    "objects": [
      {"id": "root", "tag": "Player", "position": [1, 2], "components": [
         {"type": "Probe", "count": -3, "speed": 0.25, "flag": true, "label": "hi", "mode": "Busy",
          "offset": [1, 2, 3], "tint": [0.5, 0.5, 0.5], "target": "#leaf", "partner": "#leaf",
          "sprite": "assets/a.png", "spots": [{"prefab": null, "x": 4}],
          "onPoke": [{"target": "#leaf", "action": "Probe.Poke"}]}],
       "children": [
         {"id": "leaf", "name": "Leaf", "active": false, "position": [10, 0, -1],
          "components": [{"type": "Probe", "enabled": false}]},
         {}
       ]}
    ]})");
  const Result<std::string> name = library.Register(engine, "good.json");
  ASSERT_TRUE(name) << name.error();
  EXPECT_EQ(*name, "proving ground");
  ASSERT_EQ(engine.scenes().LoadNow(*name).error(), "");

  // The file gives this object an id but no name, and the id serves as its name.
  GameObject* root = engine.world().FindByName("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag, "Player");
  EXPECT_EQ(root->position(), (Vec3{1, 2, 0}));
  ASSERT_EQ(root->children().size(), 2u);
  GameObject* leaf = root->children()[0];
  EXPECT_EQ(leaf->name, "Leaf");
  EXPECT_FALSE(leaf->activeSelf());
  // The file's position is relative to the parent, while position() gives the place in the world:
  // (1, 2, 0) + (10, 0, -1) = (11, 2, -1).
  EXPECT_EQ(leaf->position(), (Vec3{11, 2, -1}));
  // With neither a name nor an id, the object gets the default name.
  EXPECT_EQ(root->children()[1]->name, "GameObject");

  auto* p = root->GetComponent<Probe>();
  EXPECT_EQ(p->count, -3);
  EXPECT_FLOAT_EQ(p->speed, 0.25f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->mode, Mode::Busy);
  EXPECT_EQ(p->offset, (Vec3{1, 2, 3}));
  // The file gives three numbers, and the missing alpha becomes 1.
  EXPECT_EQ(p->tint, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(p->target.get(), leaf);
  // The same "#leaf" gives the object in one field and its Probe in the other, depending on the
  // field's type.
  EXPECT_EQ(p->partner.get(), leaf->GetComponent<Probe>());
  ASSERT_TRUE(p->sprite);
  EXPECT_EQ(p->sprite->name, "a");
  EXPECT_EQ(p->sprite->path, "assets/a.png");
  ASSERT_EQ(p->spots.size(), 1u);
  EXPECT_EQ(p->spots[0].x, 4);
  ASSERT_EQ(p->onPoke.size(), 1u);
  // The action reaches the leaf's Probe although the object is inactive and the component
  // disabled.
  EXPECT_TRUE(TestTypes().Invoke(p->onPoke[0]));
  EXPECT_EQ(leaf->GetComponent<Probe>()->pokes, 1);

  // Sets nothing but "enabled", which is no field of Probe's own but is accepted for the
  // component, so the registered fields must keep their initial values.
  auto* untouched = leaf->GetComponent<Probe>();
  EXPECT_FALSE(untouched->enabled);
  EXPECT_EQ(untouched->count, 7);
  EXPECT_EQ(untouched->label, "probe");
  EXPECT_FLOAT_EQ(untouched->speed, 1.5f);
}

TEST_F(LoadFixture, SceneNameDefaultsToTheFileStem) {
  levels.Write("test/plain.json", R"({"objects": []})");
  const Result<std::string> name = library.Register(engine, "test/plain.json");
  ASSERT_TRUE(name) << name.error();
  // Both the folder and the extension are dropped from test/plain.json.
  EXPECT_EQ(*name, "plain");
  EXPECT_TRUE(engine.scenes().Has("plain"));
}

TEST_F(LoadFixture, ASceneRegisteredLaterIsReadWhenFirstLoaded) {
  levels.Write("parts.json", R"({"templates": [{"id": "Part", "components": [{"type": "Probe", "count": 2}]}]})");
  levels.Write("named.json", R"({"name": "Named", "include": ["parts.json"], "objects": [{"id": "a", "template": "@Part"}]})");
  levels.Write("plain.json", R"({"objects": []})");
  const Result<std::string> named = library.RegisterLater(engine, "named.json");
  const Result<std::string> plain = library.RegisterLater(engine, "plain.json");
  ASSERT_TRUE(named && plain) << named.error() << plain.error();
  EXPECT_EQ(*named, "Named");
  EXPECT_EQ(*plain, "plain");
  // Registering has to read the scene file itself to learn its name, which makes two files. An
  // unknown include would not be noticed until the load.
  EXPECT_EQ(library.parsedFileCount(), 2u);  // Not yet the include.
  ASSERT_EQ(engine.scenes().LoadNow("Named").error(), "");
  // The first load reads parts.json and does not parse named.json again, so the count rises by
  // one.
  EXPECT_EQ(library.parsedFileCount(), 3u);
  const Probe* probe = engine.world().FindObjectOfType<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 2);
  // Clashing names are found when registering, before a load, and the message tells which file
  // took the name first.
  levels.Write("twin.json", R"({"name": "Named", "objects": []})");
  EXPECT_EQ(library.RegisterLater(engine, "twin.json").error(),
            "twin.json: the scene name \"Named\" is already taken by named.json");
}

TEST_F(LoadFixture, TwoFilesCannotShareOneSceneName) {
  // Neither file has an "objects" list, and the first still registers, so the list may be left
  // out.
  levels.Write("a.json", R"({"name": "same"})");
  levels.Write("b.json", R"({"name": "same"})");
  ASSERT_EQ(library.Register(engine, "a.json").error(), "");
  EXPECT_EQ(library.Register(engine, "b.json").error(), "b.json: the scene name \"same\" is already taken by a.json");
}

TEST_F(LoadFixture, TemplateReferencesArePointedIntoEachClone) {
  // Pair refers to its own child by "#arm", the child refers back by "#Pair", and a record in a
  // list refers to the template itself by "@Pair". Cloning has to redirect all of these, in plain
  // fields, records and action bindings alike.
  levels.Write("good.json", R"({
    "templates": [
      {"id": "Pair", "components": [
         {"type": "Probe", "target": "#arm", "partner": "#arm", "prefab": "@Other", "spots": [{"prefab": "@Pair"}],
          "onPoke": [{"target": "#arm", "action": "Probe.Poke"}]}],
       "children": [{"id": "arm", "position": [0, 1], "components": [{"type": "Probe", "target": "#Pair"}]}]},
      {"id": "Other"}
    ],
    "objects": [{"id": "spawner", "components": [{"type": "Probe", "prefab": "@Pair"}]}]})");
  ASSERT_EQ(library.Load(engine, "good.json").error(), "");
  EXPECT_EQ(engine.world().FindByName("Pair"), nullptr) << "templates stay out of the scene";

  GameObject* pair = engine.world().FindByName("spawner")->GetComponent<Probe>()->prefab.get();
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(pair->isTemplate());
  GameObject* other = pair->GetComponent<Probe>()->prefab.get();
  // Drops the step recorded for the spawner, so that only the clones are counted.
  g_events.clear();

  // Two clones at different places show that each one points at its own arm and not at the
  // template's or the other clone's.
  for (float x : {3.0f, 5.0f}) {
    GameObject* clone = engine.world().Instantiate(*pair, {x, 0, 0});
    GameObject* arm = clone->children().at(0);
    auto* p = clone->GetComponent<Probe>();
    EXPECT_EQ(p->target.get(), arm);
    EXPECT_EQ(p->partner.get(), arm->GetComponent<Probe>());
    EXPECT_EQ(p->onPoke.at(0).target.get(), arm);
    EXPECT_EQ(arm->GetComponent<Probe>()->target.get(), clone);
    // The arm sits one unit above its parent, so it ends up at (3, 1, 0) and then at (5, 1, 0).
    EXPECT_EQ(arm->position(), (Vec3{x, 1, 0}));
    EXPECT_EQ(p->prefab.get(), other) << "a reference to another template stays on it";
    EXPECT_EQ(p->spots.at(0).prefab.get(), clone) << "a self reference points at the clone";
  }
  // Two clones with a Probe on the object and one on its arm make four creation steps. No frame
  // has run, so there are no activation steps among them.
  EXPECT_EQ(g_events.size(), 4u) << "clones get their creation steps, templates never do";
  // Redirecting the clones' references must leave the template's own untouched, or the next clone
  // would start from wrong ones.
  EXPECT_EQ(pair->GetComponent<Probe>()->target.get(), pair->children().at(0));
}

// The shared layout of levels: a scene object takes in a template with its
// own changes, and the template's objects become the scene's.
TEST_F(LoadFixture, SceneObjectTakesInATemplateWithOverrides) {
  levels.Write("layout.json", R"({"templates": [
    {"id": "Layout", "components": [{"type": "Probe", "count": 1, "label": "kept", "target": "#arm"}],
     "children": [
       {"id": "arm", "position": [0, 1], "components": [{"type": "Probe", "count": 2, "target": "#Layout"}]},
       {"id": "leg", "components": [{"type": "Probe", "onPoke": [{"target": "#arm", "action": "Probe.Poke"}]}]}]}]})");
  // The outside object refers to "#arm" before the object that takes in the template appears. The
  // override changes the arm, gives it a component and a child, and refers to "#leg" from the
  // template and "#extra" from the override itself.
  levels.Write("good.json", R"({"include": ["layout.json"], "objects": [
    {"id": "outside", "components": [{"type": "Probe", "target": "#arm"}]},
    {"id": "level", "template": "@Layout", "position": [5, 0], "components": [{"type": "Probe", "count": 10}],
     "overrides": {
       "arm": {"active": false, "components": [{"type": "Probe", "count": 20, "partner": "#extra"}, {"type": "Ticker"}],
               "children": [{"id": "extra", "components": [{"type": "Probe", "target": "#leg"}]}]}}}]})");
  ASSERT_EQ(library.Load(engine, "good.json").error(), "");
  // The instance goes by the scene's id, while references to "#Layout" inside the template must
  // still find it.
  GameObject* level = engine.world().FindByName("level");
  ASSERT_NE(level, nullptr);
  EXPECT_FALSE(level->isTemplate());
  EXPECT_EQ(level->position(), (Vec3{5, 0, 0}));
  auto* top = level->GetComponent<Probe>();
  EXPECT_EQ(top->count, 10) << "a field given in the scene wins";
  EXPECT_EQ(top->label, "kept") << "fields left out keep the template's value";
  ASSERT_EQ(level->children().size(), 2u);
  GameObject* arm = level->children()[0];
  GameObject* leg = level->children()[1];
  EXPECT_EQ(top->target.get(), arm) << "the template's references point at the instance";
  EXPECT_FALSE(arm->activeSelf());
  EXPECT_EQ(arm->position(), (Vec3{5, 1, 0}));
  // The override names a type the arm already has, so its fields are laid over that Probe: count
  // becomes 20 in place of 2, and the target from the template stays.
  EXPECT_EQ(arm->GetComponent<Probe>()->count, 20);
  EXPECT_EQ(arm->GetComponent<Probe>()->target.get(), level);
  EXPECT_NE(arm->GetComponent<Ticker>(), nullptr) << "a component of a new type is added";
  // One merged Probe and one new Ticker. A second Probe here would mean that the override was
  // added instead of merged.
  EXPECT_EQ(arm->components().size(), 2u);
  ASSERT_EQ(arm->children().size(), 1u);
  GameObject* extra = arm->children()[0];
  // Objects added by an override can be named from the override, and they can name the template's
  // objects in turn.
  EXPECT_EQ(arm->GetComponent<Probe>()->partner.get(), extra->GetComponent<Probe>());
  EXPECT_EQ(extra->GetComponent<Probe>()->target.get(), leg);
  EXPECT_EQ(leg->GetComponent<Probe>()->onPoke.at(0).target.get(), arm);
  EXPECT_EQ(engine.world().FindByName("outside")->GetComponent<Probe>()->target.get(), arm)
      << "the scene names the instance's objects";
}

TEST_F(LoadFixture, IncludesNestAndAFileReachedTwiceIsReadOnce) {
  // Reached through both a.json and b.json. Taking it in twice would make its template id a
  // duplicate, which is an error in other cases.
  levels.Write("templates/common.json", R"({"templates": [{"id": "Common"}]})");
  levels.Write("templates/a.json", R"({"include": ["templates/common.json"], "templates": [{"id": "A"}]})");
  levels.Write("templates/b.json", R"({"$schema": "../scene.schema.json", "include": ["templates/common.json"],
                                      "templates": [{"id": "B", "components": [{"type": "Probe", "prefab": "@Common"}]}]})");
  levels.Write("good.json", R"({"include": ["templates/a.json", "templates/b.json"],
    "objects": [{"components": [{"type": "Probe", "prefabs": ["@A", "@B", "@Common"]}]}]})");
  ASSERT_EQ(library.Load(engine, "good.json").error(), "");
  // Finds the Probe in the scene although the template B has one too, since templates are kept out
  // of the world's search.
  auto* p = engine.world().FindObjectOfType<Probe>();
  ASSERT_EQ(p->prefabs.size(), 3u);
  EXPECT_EQ(p->prefabs[0]->name, "A");
  EXPECT_EQ(p->prefabs[1]->name, "B");
  EXPECT_EQ(p->prefabs[2]->name, "Common");
  // Both ways of reaching Common lead to the same template, not to two copies.
  EXPECT_EQ(p->prefabs[1]->GetComponent<Probe>()->prefab, p->prefabs[2]);
  // The scene, a.json, b.json and common.json, with common.json counted once.
  EXPECT_EQ(library.parsedFileCount(), 4u);
}

TEST_F(LoadFixture, ReferencesToOneFileShareOneAssetAcrossReloads) {
  levels.Write("assets/a.png", m3::test::PngBytes());
  // Two channels of 16 bits take 4 bytes per sample frame, so a second takes 22050 * 4 = 88200
  // bytes and the 44100 written here last 0.5 s.
  levels.Write("assets/beep.wav", m3::test::WavBytes(22050, 2, 16, 22050 * 4 / 2));  // Half a second.
  levels.Write("good.json", R"({"objects": [
    {"components": [{"type": "Probe", "sprite": "assets/a.png", "material": "assets/a.png", "sound": "assets/beep.wav"}]},
    {"components": [{"type": "Probe", "sprite": "assets/./a.png", "sound": "assets/../assets/beep.wav"}]}]})");
  const Result<std::string> registered = library.Register(engine, "good.json");
  ASSERT_TRUE(registered) << registered.error();
  const std::string name = *registered;
  ASSERT_EQ(engine.scenes().LoadNow(name).error(), "");
  // Asks the world anew on every call, because a reload replaces the objects and pointers from
  // before it must not be used.
  auto probes = [&] {
    std::vector<Probe*> out;
    for (GameObject* o : engine.world().roots()) out.push_back(o->GetComponent<Probe>());
    return out;
  };
  const auto first = probes();
  ASSERT_EQ(first.size(), 2u);
  const SpriteRef sprite = first[0]->sprite;
  // The second object spells the path as "assets/./a.png", so sharing depends on normalizing the
  // path before the lookup.
  EXPECT_EQ(first[1]->sprite, sprite);
  EXPECT_EQ(sprite->width, 3) << "from the picture's header";
  EXPECT_EQ(sprite->height, 2);
  EXPECT_EQ(first[1]->sound, first[0]->sound);
  EXPECT_FLOAT_EQ(first[0]->sound->length, 0.5f);
  EXPECT_EQ(first[0]->sound->name, "beep");
  EXPECT_EQ(first[0]->material->path, "assets/a.png");

  ASSERT_EQ(engine.scenes().LoadNow(name).error(), "");
  // The objects are new after the reload but the asset is the one loaded before. The reference
  // kept above makes the comparison possible.
  EXPECT_EQ(probes()[0]->sprite, sprite);
  // A sprite and a material made from the same picture count as two assets, since they differ in
  // kind.
  EXPECT_EQ(library.assets().loadedCount(), 3u);  // One sprite, one material, one sound.
}

TEST_F(LoadFixture, ReloadingComesFromTheCacheEvenWhenTheFilesAreGone) {
  levels.Write("assets/a.png", m3::test::PngBytes());
  levels.Write("t.json", R"({"templates": [{"id": "T"}]})");
  levels.Write("good.json", R"({"include": ["t.json"], "objects": [{"id": "x", "components": [
    {"type": "Probe", "prefab": "@T", "sprite": "assets/a.png"}]}]})");
  ASSERT_EQ(library.Load(engine, "good.json").error(), "");
  // From here on anything read from the folder would fail, so the loads below succeed only if the
  // scene, its include and the picture are all remembered.
  std::filesystem::remove_all(levels.root);
  for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(engine.scenes().LoadNow("good").error(), "");
    ASSERT_NE(engine.world().FindByName("x"), nullptr);
    EXPECT_TRUE(engine.world().FindByName("x")->GetComponent<Probe>()->prefab);
  }
  // Still good.json and t.json from the first load; three reloads parsed nothing more.
  EXPECT_EQ(library.parsedFileCount(), 2u);
}

TEST_F(LoadFixture, EveryCreationStepOfTheSceneRunsBeforeAnyActivationStep) {
  levels.Write("good.json", R"({"objects": [
    {"id": "a", "components": [{"type": "Probe"}], "children": [{"id": "b", "components": [{"type": "Probe"}]}]},
    {"id": "c", "components": [{"type": "Probe"}]}]})");
  ASSERT_EQ(library.Load(engine, "good.json").error(), "");
  // Creation steps run during the load, a parent before its child and then the next object in file
  // order. Activation waits for the first frame.
  EXPECT_THAT(g_events, ::testing::ElementsAre("create a", "create b", "create c"));
  HeadlessRunner run(engine);
  run.Frame();
  EXPECT_THAT(g_events, ::testing::ElementsAre("create a", "create b", "create c", "activate a", "activate b",
                                               "activate c"));
}

TEST_F(LoadFixture, ReloadByNameEndsEveryRoutineOfTheOldScene) {
  levels.Write("good.json", R"({"name": "ticking", "objects": [
    {"components": [{"type": "Ticker"}]}, {"components": [{"type": "Ticker"}]}]})");
  ASSERT_EQ(library.Load(engine, "good.json").error(), "");
  HeadlessRunner run(engine);
  run.Frames(3);
  // A reference that can tell when its component is destroyed, which a plain pointer could not.
  Ref<Ticker> old(engine.world().FindObjectOfType<Ticker>());
  // Copied now because the component will be gone after the reload. The count is taken as a
  // measure to compare with, so the test does not depend on which frame gives the first tick.
  const int ticksOfAFreshSceneAfterThreeFrames = old->ticks;
  EXPECT_EQ(engine.scheduler().LiveCount(), 2u);

  // Unlike LoadNow, this only asks for the load, so the old scene still runs through the coming
  // frame.
  engine.scenes().Load("ticking");
  run.Frame();  // The load takes effect at the end of this frame.
  EXPECT_FALSE(old);
  // The old routines have ended with their objects, and the new Tickers exist but start theirs
  // only when a frame activates them.
  EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
  run.Frames(3);
  EXPECT_EQ(engine.scheduler().LiveCount(), 2u);
  // The same number of frames gives the same count, so the new Ticker started from zero and no old
  // routine has been adding to it.
  EXPECT_EQ(engine.world().FindObjectOfType<Ticker>()->ticks, ticksOfAFreshSceneAfterThreeFrames);
}

}  // namespace

// The browser hands the loader files held in memory; nothing on disk is
// touched, and the path rules are the same as for a folder.
TEST_F(LoadFixture, LoadsFromFilesHeldInMemoryUnderTheSamePathRules) {
  auto files = std::make_shared<MemorySource>();
  files->Add("templates/t.json", R"({"templates": [{"id": "T"}]})");
  files->Add("assets/a.png", m3::test::PngBytes());
  // The scene lies in test/ but names its include and picture from the root of the source, so such
  // paths do not start at the including file's folder.
  files->Add("test/good.json", R"({"include": ["templates/./t.json"],
    "objects": [{"components": [{"type": "Probe", "prefab": "@T", "sprite": "assets/a.png"}]}]})");
  // Taken from test/ this path would still be inside the source; counted from the root it leaves
  // it, which is the error expected below.
  files->Add("test/bad.json", R"({"include": ["../t.json"]})");
  LevelLibrary inMemory(files, TestTypes());
  std::string error;
  ASSERT_EQ(inMemory.Load(engine, "test/good.json").error(), "");
  auto* p = engine.world().FindObjectOfType<Probe>();
  EXPECT_EQ(p->prefab->name, "T");
  EXPECT_EQ(p->sprite->path, "assets/a.png");
  error = inMemory.Load(engine, "test/bad.json").error();
  EXPECT_THAT(error, HasSubstr("leaves the levels folder"));
  // A leading slash is refused even though the same path without it was loaded above.
  error = inMemory.Load(engine, "/test/good.json").error();
  EXPECT_THAT(error, HasSubstr("is absolute"));
  error = inMemory.Load(engine, "missing.json").error();
  EXPECT_THAT(error, HasSubstr("cannot find the file \"missing.json\""));
}
