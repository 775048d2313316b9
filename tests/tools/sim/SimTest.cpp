#include "tools/sim/Sim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/core/Reflect.h"
#include "tests/platform/SceneTestSupport.h"

using namespace m3;
using m3::test::TempLevels;
using ::testing::HasSubstr;

namespace {

struct SimRun {
  int status;
  std::string out, err;
};

SimRun Sim(const sim::Args& args) {
  std::ostringstream out, err;
  const int status = sim::RunSim(args, out, err);
  return {status, out.str(), err.str()};
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(Sim, CheckSaysOkForTheDemoLevel) {
  const std::string demo = std::string(MATCH3_SOURCE_DIR) + "/levels/demo.json";
  const SimRun r = Sim({"check", demo});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok " + demo + "\n");
}

TEST(Sim, CheckOfABrokenLevelExitsTwoWithTheJsonPathOfTheFault) {
  TempLevels levels;
  levels.Write("good.json", R"({"objects": [{"components": [{"type": "Text", "text": "hi"}]}]})");
  levels.Write("bad.json", R"({"objects": [{"children": [{"components": [{"type": "Text", "fontSize": "big"}]}]}]})");
  const std::string good = (levels.root / "good.json").string(), bad = (levels.root / "bad.json").string();
  const SimRun r = Sim({"check", bad, good});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "ok " + good + "\n") << "a bad level does not stop the others being checked";
  EXPECT_EQ(r.err, bad + ": objects[0].children[0].components[0].fontSize: expected an integer, found the string \"big\"\n");
}

TEST(Sim, LevelsFolderIsTheNearestOneNamedLevelsOrTheOneGiven) {
  TempLevels levels;
  levels.Write("templates/t.json", R"({"templates": [{"id": "T"}]})");
  levels.Write("test/a.json", R"({"include": ["templates/t.json"], "objects": []})");
  const std::string a = (levels.root / "test" / "a.json").string();
  EXPECT_EQ(Sim({"check", a}).status, 0);

  const SimRun wrongFolder = Sim({"check", "--levels", (levels.root / "test").string(), a});
  EXPECT_EQ(wrongFolder.status, 2);
  EXPECT_THAT(wrongFolder.err, HasSubstr(a + ": include[0]: cannot find the file \"templates/t.json\""));

  TempLevels::WriteAt(levels.base / "stray.json", "{}");
  const std::string stray = (levels.base / "stray.json").string();
  EXPECT_THAT(Sim({"check", stray}).err, HasSubstr("no folder named \"levels\" holds this file"));
  EXPECT_EQ(Sim({"check", "--levels=" + levels.base.string(), stray}).status, 0);
  EXPECT_THAT(Sim({"check", "--levels", levels.root.string(), stray}).err, HasSubstr("is not inside the levels folder"));
}

TEST(Sim, BadArgumentsGiveOneLineOnErrorAndExitTwo) {
  const std::vector<sim::Args> cases = {
      {}, {"frob"}, {"check"}, {"check", "--bogus", "x.json"}, {"check", "--levels"}, {"check", "missing.json"},
      {"schema", "extra"}, {"reference", "extra"}};
  for (const sim::Args& args : cases) {
    const SimRun r = Sim(args);
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(Lines(r.err), 1) << shown << r.err;
    EXPECT_EQ(r.out, "") << shown;
  }
}

TEST(Sim, HelpExplainsTheProgramAndEachCommand) {
  const SimRun program = Sim({"--help"});
  EXPECT_EQ(program.status, 0);
  for (const char* command : {"check", "schema", "reference"}) {
    EXPECT_THAT(program.out, HasSubstr(command));
    const SimRun r = Sim({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr(std::string("Usage: match3-sim ") + command));
  }
}

TEST(Sim, SchemaAndReferenceDescribeTheRegisteredTypes) {
  const SimRun schema = Sim({"schema"});
  ASSERT_EQ(schema.status, 0);
  const Json s = Json::parse(schema.out);
  const Json& text = s["definitions"]["component.Text"]["properties"];
  EXPECT_EQ(text["fontSize"]["type"], "integer");
  EXPECT_EQ(text["alignment"]["enum"], Json::array({"Left", "Center", "Right"}));
  EXPECT_EQ(text["color"]["default"], Json::array({1.0, 1.0, 1.0, 1.0}));

  const SimRun reference = Sim({"reference"});
  ASSERT_EQ(reference.status, 0);
  EXPECT_THAT(reference.out, HasSubstr("## Text"));
  EXPECT_THAT(reference.out, HasSubstr("| `fontSize` | integer | `48` |"));
}

}  // namespace
