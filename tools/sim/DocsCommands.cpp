// The two documents made from the field registry.
#include <optional>
#include <vector>

#include "app/cli/CommandLine.h"
#include "game/Types.h"
#include "platform/core/SceneSchema.h"
#include "tools/sim/Sim.h"

namespace m3::sim {

namespace {

// Answers nothing when the command should run, else its exit status.
std::optional<int> NoArguments(const char* command, const char* description, const Args& args, std::ostream& out,
                               std::ostream& err) {
  cli::CommandLine cli(std::string("match3-sim ") + command, description);
  std::vector<std::string> extra;
  // Plain arguments are collected although none is wanted, so that the check after Parse can name
  // the first one: "schema foo" fails with: takes no arguments, found "foo".
  cli.Arguments("", extra);
  // Gives an unknown option the same wording as a stray plain argument.
  cli.UnknownMessage([](const std::string& option) { return "takes no arguments, found \"" + option + "\""; });
  if (auto status = cli.Parse(args, out, err)) return status;
  // Runs only once Parse has let the command go on, since extra is filled by Parse.
  if (!extra.empty()) return cli.Fail(err, "takes no arguments, found \"" + extra.front() + "\"");
  return std::nullopt;
}

const char* kSchema =
    "Prints the JSON Schema (draft-07) of level files, made from every component\n"
    "type that the game registers. Point your editor at it, or name it in a level\n"
    "file's \"$schema\", to have level files checked and completed as you type:\n"
    "  match3-sim schema > levels/scene.schema.json\n";
const char* kReference =
    "Prints, as Markdown, every component type that level files can use, with\n"
    "each field's type, default and meaning:\n"
    "  match3-sim reference > levels/REFERENCE.md\n";

int RunSchema(const Args& args, std::ostream& out, std::ostream& err) {
  // The test is whether a status is present, not its value, so a status of 0 ends the command here
  // too and no schema is printed.
  if (auto status = NoArguments("schema", kSchema, args, out, err)) return *status;
  // Indented by two spaces; dump() ends without a newline, so one is added.
  out << SceneSchema(GameTypes()).dump(2) << "\n";
  return kExitOk;
}

int RunReference(const Args& args, std::ostream& out, std::ostream& err) {
  if (auto status = NoArguments("reference", kReference, args, out, err)) return *status;
  // The reference is written just as it is returned, with no newline added.
  out << ComponentReference(GameTypes());
  return kExitOk;
}

}  // namespace

Command SchemaCommand() { return {"schema", "Print the JSON Schema of level files.", RunSchema}; }

Command ReferenceCommand() { return {"reference", "Print the component reference (Markdown).", RunReference}; }

}  // namespace m3::sim
