// The two documents made from the field registry.
#include "game/Types.h"
#include "platform/core/SceneSchema.h"
#include "tools/sim/Sim.h"

namespace m3::sim {

namespace {

bool NoArguments(const char* command, const Args& args, std::ostream& err) {
  if (args.empty()) return true;
  err << "match3-sim " << command << ": takes no arguments, found \"" << args[0] << "\"\n";
  return false;
}

int RunSchema(const Args& args, std::ostream& out, std::ostream& err) {
  if (!NoArguments("schema", args, err)) return kExitBadInput;
  out << SceneSchema(GameTypes()).dump(2) << "\n";
  return kExitOk;
}

int RunReference(const Args& args, std::ostream& out, std::ostream& err) {
  if (!NoArguments("reference", args, err)) return kExitBadInput;
  out << ComponentReference(GameTypes());
  return kExitOk;
}

}  // namespace

Command SchemaCommand() {
  return {"schema", "Print the JSON Schema of level files.",
          "Usage: match3-sim schema\n\n"
          "Prints the JSON Schema (draft-07) of level files, made from every component\n"
          "type that the game registers. Point your editor at it, or name it in a level\n"
          "file's \"$schema\", to have level files checked and completed as you type:\n"
          "  match3-sim schema > levels/scene.schema.json\n",
          RunSchema};
}

Command ReferenceCommand() {
  return {"reference", "Print the component reference (Markdown).",
          "Usage: match3-sim reference\n\n"
          "Prints, as Markdown, every component type that level files can use, with\n"
          "each field's type, default and meaning:\n"
          "  match3-sim reference > levels/REFERENCE.md\n",
          RunReference};
}

}  // namespace m3::sim
