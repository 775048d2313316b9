#pragma once
// The programs' command lines, on CLI11: each option is defined once, and its
// line of the help, its parsing and its error come from that definition.
//
// Every valued option carries its own message, given both when its value is
// missing and when the value is bad ("--plays takes a count of 1 or more"),
// so a user reads the same words whatever the slip; the messages are part of
// the programs' contract. Errors are one line, "PROGRAM: message", exit 2.
// Values are read as the arguments come, so the first bad one is the one
// reported; the same option given twice keeps the last value.
//
// CLI11 stays behind this header: the commands include nothing of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace m3::cli {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;

// The seed rule of every program: a whole number from 0 to 2^64 - 1, in
// decimal digits alone (no sign, no spaces), so that a seed printed by one
// program is taken back by every other.
bool ParseSeed(std::string_view text, uint64_t& out);
// A whole number from `low` to `high`, in decimal digits with an optional
// minus sign.
bool ParseWhole(std::string_view text, long low, long high, long& out);
// Seconds: a finite decimal number of 0 or more.
bool ParseSeconds(std::string_view text, double& out);

class CommandLine {
 public:
  // `program` names the command in usage lines and errors ("match3-sim bot").
  // The description follows the usage line; the notes follow the options.
  CommandLine(std::string program, std::string description, std::string notes = {});
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Arguments that are not options, such as the level: `name` as the usage
  // shows it ("LEVEL", "[CAMPAIGN]", "LEVEL..."). All of them are collected;
  // how many make sense is the command's to say.
  void Arguments(const std::string& name, std::vector<std::string>& into);

  // An option with a value. `accept` reads the value, answering false when
  // it is bad; `message` is the error for a bad or missing value.
  void Value(const std::string& name, const std::string& metavar, const std::string& help, const std::string& message,
             std::function<bool(const std::string&)> accept);
  // Any text ("-" included).
  void Text(const std::string& name, const std::string& metavar, const std::string& help, const std::string& message,
            std::string& into);
  void Text(const std::string& name, const std::string& metavar, const std::string& help, const std::string& message,
            std::optional<std::string>& into);
  // A whole number from `low` to `high`.
  void Whole(const std::string& name, const std::string& metavar, const std::string& help, const std::string& message,
             long low, long high, long& into);
  // One of `choices`; the usage shows them as "a|b|c".
  void Choice(const std::string& name, const std::vector<std::string>& choices, const std::string& help,
              const std::string& message, std::string& into);
  // --seed, by the rule above.
  void Seed(const std::string& help, uint64_t& into, bool* given = nullptr);
  void Flag(const std::string& name, const std::string& help, bool& into);

  // Another form of the command, printed under the usage line that the
  // options make ("match3-sim play --campaign FILE [...]").
  void AlsoUsage(const std::string& line);
  // The message for an option that is not defined; by default
  // `unknown option "X" (see PROGRAM --help)`.
  void UnknownMessage(std::function<std::string(const std::string& option)> message);

  // Reads the arguments (without the program's name). Answers nothing when
  // the command should run; otherwise the exit status, after the help on
  // `out` (asked for with --help or -h anywhere) or one line on `err`.
  std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

  // "PROGRAM: message" on `err`; answers kExitBadInput.
  int Fail(std::ostream& err, const std::string& message) const;
  std::string Help() const;
  const std::string& program() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace m3::cli
