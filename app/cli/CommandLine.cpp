/*
 * Turns an argument list into values in the caller's variables, or into the help text or one line
 * of error. The defining calls come first: they register options on the CLI11 app inside Impl and
 * bind them to the caller's variables by reference, so those variables must outlive Parse. Parse
 * then looks for a help request, runs CLI11 and turns each kind of failure into a message through
 * Fail. HelpLayout prints the help from the same definitions. The number readers at the top need
 * none of this and can be called alone.
 */
#include "app/cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/core/ShownText.h"

namespace m3::cli {

// Leaves `out` untouched unless the whole text is a number that fits. The digit test refuses
// signs, spaces and empty text; from_chars then catches overflow, so 18446744073709551615 is taken
// and 18446744073709551616 is not.
bool ParseSeed(std::string_view text, uint64_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  uint64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

bool ParseWhole(std::string_view text, long low, long high, long& out) {
  // One leading minus is set aside for the digit test only; the conversion below reads the full
  // text. A lone "-" leaves nothing and "--5" leaves "-5", so both are refused, as is "+5".
  const std::string_view digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  long value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

bool ParseSeconds(std::string_view text, double& out) {
  // strtod also reads hexadecimal, "inf" and "nan"; seconds are plain decimals.
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
  // strtod needs a terminating null, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so a value left by an earlier call
  // would refuse a good number.
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  // The character test lets through shapes such as "1-2" or "1e"; strtod stops early on them and
  // the end check refuses them. "1e999" overflows and is caught by errno.
  if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0) return false;
  out = value;
  return true;
}

namespace {

// Thrown from an option's callback, in the middle of CLI11's parse, and
// caught in Parse: the first bad value ends the parse with its own message.
struct BadValue {
  std::string message;
};

constexpr size_t kWidth = 80;
// Measured without the spaces around the label, so the help text starts at column 26 at the
// latest.
constexpr size_t kLongestLabel = 22;

// Words of `text` from `column` on, wrapped at kWidth with `indent` spaces
// before each continuation line.
std::string Wrapped(const std::vector<std::string>& words, size_t column, size_t indent) {
  std::string out;
  size_t at = column;
  for (const std::string& word : words) {
    // The 1 is the joining space: at column 75 a word of 4 ends exactly at 80 and stays, a word of
    // 5 wraps. A word is never split, so one longer than the line runs past it.
    if (!out.empty() && at + 1 + word.size() > kWidth) {
      out += "\n" + std::string(indent, ' ');
      at = indent;
    } else if (!out.empty()) {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
  }
  return out;
}

std::string OptionLabel(const CLI::Option* opt) {
  std::string label;
  for (const std::string& s : opt->get_snames()) label += (label.empty() ? "-" : ", -") + s;
  for (const std::string& l : opt->get_lnames()) label += (label.empty() ? "--" : ", --") + l;
  const std::string type = opt->get_type_name();
  // A flag expects no items, so it gets no value name after it.
  if (opt->get_items_expected_max() > 0 && !type.empty()) label += " " + type;
  return label;
}

// The help as these programs have always laid it out: the usage lines that
// the options make, the description, one line per option (its help may run
// on over lines of its own, kept in its column) and the notes.
class HelpLayout : public CLI::Formatter {
 public:
  // Keeps pointers, not copies, because Impl installs the layout before any argument name or extra
  // usage line is defined. The strings and lists must outlive the formatter.
  HelpLayout(const std::string* program, const std::vector<std::string>* arguments, const std::vector<std::string>* alsoUsage)
      : program_(program), arguments_(arguments), alsoUsage_(alsoUsage) {}

  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    // Positionals are left out because the usage shows them by the names in `arguments_`. The help
    // option is held back from the usage and joins the list below as its last entry.
    std::vector<const CLI::Option*> options =
        app->get_options([app](const CLI::Option* o) { return o->nonpositional() && o != app->get_help_ptr(); });

    std::vector<std::string> words;
    for (const std::string& a : *arguments_)
      if (!a.empty()) words.push_back(a);
    // Each bracketed option goes in as one word, so wrapping never parts an option from its
    // value's name.
    for (const CLI::Option* o : options) words.push_back("[" + OptionLabel(o) + "]");
    const std::string head = "Usage: " + *program_ + " ";
    std::string out = words.empty() ? "Usage: " + *program_ + "\n" : head + Wrapped(words, head.size(), head.size()) + "\n";
    for (const std::string& line : *alsoUsage_) out += "       " + line + "\n";

    if (!app->get_description().empty()) out += "\n" + app->get_description();

    if (const CLI::Option* help = app->get_help_ptr()) options.push_back(help);
    // Two spaces before the label, two after the longest; a label too long
    // for the column has its help on the next line.
    size_t column = 0;
    for (const CLI::Option* o : options) column = std::max(column, OptionLabel(o).size());
    // With a longest label of 10 the help starts at column 14; with one of 30 it starts at 26, and
    // only the labels over 22 drop their help to the next line.
    column = std::min(column, kLongestLabel) + 4;
    out += "\n";
    for (const CLI::Option* o : options) {
      std::string label = "  " + OptionLabel(o);
      if (label.size() + 2 > column) label += "\n" + std::string(column, ' ');
      label.resize(std::max(label.size(), column), ' ');
      // Reading word by word drops the line breaks and repeated spaces of the help text, which is
      // then wrapped afresh.
      std::istringstream text(o->get_description());
      std::vector<std::string> helpWords;
      for (std::string word; text >> word;) helpWords.push_back(word);
      out += label + Wrapped(helpWords, column, column) + "\n";
    }
    if (!app->get_footer().empty()) out += "\n" + app->get_footer();
    return out;
  }

 private:
  const std::string* program_;
  const std::vector<std::string>* arguments_;
  const std::vector<std::string>* alsoUsage_;
};

}  // namespace

struct CommandLine::Impl {
  std::string program;
  CLI::App app;
  std::vector<std::string> argumentNames, alsoUsage;
  std::map<std::string, std::string> messages;  // By option name ("--plays").
  std::function<std::string(const std::string&)> unknown;

  // `app` is built from the member `program`, not from `name`, which has been moved from by then;
  // `program` must therefore stay declared before `app`. The formatter and `unknown` hold
  // addresses inside this object, so it must not be moved or copied.
  Impl(std::string name, const std::string& description, const std::string& notes)
      : program(std::move(name)), app(description, program) {
    app.footer(notes);
    // Arguments that nothing takes are collected instead of thrown, which lets Parse report them
    // in the program's own words.
    app.allow_extras();
    app.set_help_flag("-h,--help", "show this text");
    app.formatter(std::make_shared<HelpLayout>(&program, &argumentNames, &alsoUsage));
    unknown = [this](const std::string& option) {
      return "unknown option \"" + option + "\" (see " + program + " --help)";
    };
  }
};

CommandLine::CommandLine(std::string program, std::string description, std::string notes)
    : impl_(std::make_unique<Impl>(std::move(program), description, notes)) {}

CommandLine::~CommandLine() = default;

const std::string& CommandLine::program() const { return impl_->program; }

void CommandLine::Arguments(const std::string& name, std::vector<std::string>& into) {
  impl_->argumentNames.push_back(name);
  impl_->app.add_option("arguments", into)->expected(0, -1);
}

void CommandLine::Value(const std::string& name, const std::string& metavar, const std::string& help,
                        const std::string& message, std::function<bool(const std::string&)> accept) {
  // Parse looks this up by the last argument exactly as typed, so `name` has to be the single
  // spelling a user writes, such as "--plays".
  impl_->messages[name] = message;
  CLI::Option* opt = impl_->app.add_option(
      name,
      [accept = std::move(accept), message](const CLI::results_t& values) {
        // Throwing carries our message out of the parse; returning false would make CLI11 raise an
        // error in its own wording.
        if (values.empty() || !accept(values.back())) throw BadValue{message};
        return true;
      },
      help);
  opt->type_name(metavar);
  opt->expected(1);
  // Runs the callback as soon as the value is read, not after all arguments. Errors thus follow
  // the order typed, and a bad value is reported even if the same option is given again with a
  // good one.
  opt->trigger_on_parse();
  opt->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void CommandLine::Text(const std::string& name, const std::string& metavar, const std::string& help,
                       const std::string& message, std::string& into) {
  Value(name, metavar, help, message, [&into](const std::string& v) {
    into = v;
    return true;
  });
}

// The optional stays empty when the option is absent, which tells that apart from an option given
// with empty text.
void CommandLine::Text(const std::string& name, const std::string& metavar, const std::string& help,
                       const std::string& message, std::optional<std::string>& into) {
  Value(name, metavar, help, message, [&into](const std::string& v) {
    into = v;
    return true;
  });
}

void CommandLine::Whole(const std::string& name, const std::string& metavar, const std::string& help,
                        const std::string& message, long low, long high, long& into) {
  Value(name, metavar, help, message, [&into, low, high](const std::string& v) { return ParseWhole(v, low, high, into); });
}

void CommandLine::Choice(const std::string& name, const std::vector<std::string>& choices, const std::string& help,
                         const std::string& message, std::string& into) {
  std::string metavar;
  for (const std::string& c : choices) metavar += (metavar.empty() ? "" : "|") + c;
  // The list is captured by copy, since callers may pass a temporary one that is gone before Parse
  // runs.
  Value(name, metavar, help, message, [&into, choices](const std::string& v) {
    if (std::find(choices.begin(), choices.end(), v) == choices.end()) return false;
    into = v;
    return true;
  });
}

void CommandLine::Seed(const std::string& help, uint64_t& into, bool* given) {
  Value("--seed", "N", help, "--seed takes a whole number of 0 or more", [&into, given](const std::string& v) {
    if (!ParseSeed(v, into)) return false;
    // Set only after the seed has been accepted; a null `given` means the caller does not ask.
    if (given) *given = true;
    return true;
  });
}

void CommandLine::Flag(const std::string& name, const std::string& help, bool& into) {
  impl_->app.add_flag(name, into, help);
}

void CommandLine::AlsoUsage(const std::string& line) { impl_->alsoUsage.push_back(line); }

void CommandLine::UnknownMessage(std::function<std::string(const std::string&)> message) {
  impl_->unknown = std::move(message);
}

int CommandLine::Fail(std::ostream& err, const std::string& message) const {
  // One line, whatever names and words from files the message quotes.
  err << impl_->program << ": " << OneLine(message) << "\n";
  return kExitBadInput;
}

std::string CommandLine::Help() const { return impl_->app.help(); }

std::optional<int> CommandLine::Parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help wins over anything wrong beside it, as it always has.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      // The match is on the whole argument wherever it stands, so "--save -h" prints the help and
      // does not take "-h" as a file.
      out << Help();
      return kExitOk;
    }
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first.
  try {
    impl_->app.parse(reversed);
  } catch (const BadValue& bad) {
    return Fail(err, bad.message);
  } catch (const CLI::ArgumentMismatch& e) {
    // A value can only run out at the end: the last argument is the option.
    if (!args.empty())
      if (auto it = impl_->messages.find(args.back()); it != impl_->messages.end()) return Fail(err, it->second);
    // Reached when the last argument is not an option with a message of its own. CLI11's text may
    // span lines, so its breaks become spaces. This handler has to precede the ParseError one, its
    // base class, which would otherwise catch the mismatch first.
    std::string what = e.what();
    std::replace(what.begin(), what.end(), '\n', ' ');
    return Fail(err, what + " (see " + impl_->program + " --help)");
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    std::replace(what.begin(), what.end(), '\n', ' ');
    return Fail(err, what + " (see " + impl_->program + " --help)");
  }
  const std::vector<std::string> extras = impl_->app.remaining();
  // Only the first leftover is named. By now the accepted values are already in the caller's
  // variables, so a status returned here does not mean they are unchanged.
  if (!extras.empty()) return Fail(err, impl_->unknown(extras.front()));
  return std::nullopt;
}

}  // namespace m3::cli
