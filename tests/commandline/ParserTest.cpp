// The command line's grammar on a table of its own: which command the arguments name, and the
// slot, operands, attached text or letters and pair they give it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commandline/Parser.h"

namespace {

using commandline::Attached;
using commandline::Invocation;
using commandline::SlotRule;
using commandline::Syntax;

Syntax named(const char* name) {
  Syntax syntax{};
  syntax.name = name;
  return syntax;
}

Syntax shaped(const char* name, SlotRule slot, std::size_t least, std::size_t most) {
  Syntax syntax = named(name);
  syntax.slot = slot;
  syntax.least = least;
  syntax.most = most;
  return syntax;
}

std::vector<Syntax> table() {
  std::vector<Syntax> syntaxes{shaped("", SlotRule::LoneNumber, 0, 0), named("-i")};
  syntaxes.push_back(named("-g"));
  syntaxes.back().attached = Attached::Letters;
  syntaxes.back().letters = "dfk";
  syntaxes.back().letterName = "group";
  syntaxes.push_back(named("-t"));
  syntaxes.back().attached = Attached::Text;
  syntaxes.push_back(named("-q"));
  syntaxes.back().pairOperand = true;
  syntaxes.push_back(shaped("--help", SlotRule::None, 0, SIZE_MAX));
  syntaxes.push_back(shaped("--json", SlotRule::LoneNumber, 1, 1));
  syntaxes.push_back(shaped("--undo", SlotRule::Number, 1, 2));
  syntaxes.push_back(shaped("--dry-run", SlotRule::None, 1, SIZE_MAX));
  syntaxes.back().commandLine = true;
  return syntaxes;
}

struct Expected {
  std::vector<std::string> arguments;
  std::optional<std::string> command;  // its name; nothing for the usage text
  std::optional<int> slot;
  std::vector<std::string> operands;
  std::string attached;
  std::uint32_t letters = 0;
  std::string refusal;
};

/// The arguments read as command, with what they give it.
Expected reads(std::vector<std::string> arguments, std::string command,
               std::optional<int> slot = std::nullopt, std::vector<std::string> operands = {},
               std::string attached = "", std::uint32_t letters = 0) {
  return Expected{std::move(arguments),
                  std::move(command),
                  slot,
                  std::move(operands),
                  std::move(attached),
                  letters,
                  ""};
}
/// The arguments fit no command: the usage text, after refusal.
Expected usage(std::vector<std::string> arguments, std::string refusal = "") {
  return Expected{std::move(arguments), std::nullopt, std::nullopt, {}, "", 0, std::move(refusal)};
}

void PrintTo(const Expected& expected, std::ostream* out) {
  *out << ::testing::PrintToString(expected.arguments);
}

class ParserGrammarTest : public ::testing::TestWithParam<Expected> {};

TEST_P(ParserGrammarTest, ReadsTheCommandAndItsArguments) {
  const Expected& expected = GetParam();
  const std::vector<Syntax> syntaxes = table();
  const Invocation invocation =
      commandline::parse(expected.arguments, {syntaxes.data(), syntaxes.size()});
  ASSERT_EQ(expected.command.has_value(), invocation.command.has_value());
  EXPECT_EQ(expected.refusal, invocation.refusal);
  if (!expected.command) return;
  EXPECT_EQ(*expected.command, syntaxes[*invocation.command].name);
  EXPECT_EQ(expected.slot, invocation.slot);
  EXPECT_EQ(expected.operands, invocation.operands);
  EXPECT_EQ(expected.attached, invocation.attached);
  EXPECT_EQ(expected.letters, invocation.letters);
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, ParserGrammarTest,
    ::testing::Values(
        usage({}),
        // A lone argument is a slot number, which must begin with a digit.
        reads({"3"}, "", 3), reads({"3rd"}, "", 3), reads({"6"}, "", std::nullopt),
        reads({"x"}, "", std::nullopt), reads({"-i"}, "", std::nullopt),
        // An option letter and its slot, which needs a digit ("x" read as 0 before); the rest
        // are operands.
        reads({"-i", "x"}, "-i", std::nullopt), reads({"-i", ""}, "-i", std::nullopt),
        reads({"--undo", "two"}, "--undo", std::nullopt),
        reads({"-i", " +2", "a", "b"}, "-i", 2, {"a", "b"}), reads({"-iXYZ", "1"}, "-i", 1),
        usage({"-z", "0"}), usage({"0", "1"}), usage({"-", "0"}),
        reads({"-gkd", "0"}, "-g", 0, {}, "", 5),
        usage({"-gdx", "0"}, "`x' is an unknown group.\n"),
        reads({"-tout.tcl", "0"}, "-t", 0, {}, "out.tcl"),
        // A long option is the exact first argument with as many arguments after it as it takes.
        reads({"--help"}, "--help"),
        reads({"--help", "0", "x"}, "--help", std::nullopt, {"0", "x"}),
        reads({"--json", "0"}, "--json", 0), reads({"--json", "x"}, "--json", std::nullopt),
        reads({"--json"}, "", std::nullopt), usage({"--json", "0", "1"}), usage({"--JSON", "0"}),
        reads({"--undo", "1", "02"}, "--undo", 1, {"02"}), usage({"--undo", "1", "02", "x"}),
        reads({"--dry-run"}, "", std::nullopt)));

TEST(ParserTest, TheDryRunReadsTheRestAsACommandLineWithoutItself) {
  const std::vector<Syntax> syntaxes = table();
  const commandline::SyntaxTable in{syntaxes.data(), syntaxes.size()};
  Invocation invocation = commandline::parse({"--dry-run", "-q", "2", "0x1e=037", "z"}, in);
  ASSERT_TRUE(invocation.command);
  EXPECT_EQ("--dry-run", syntaxes[*invocation.command].name);
  ASSERT_TRUE(invocation.then);
  const Invocation& then = *invocation.then;
  ASSERT_TRUE(then.command);
  EXPECT_EQ("-q", syntaxes[*then.command].name);
  EXPECT_EQ(2, then.slot);
  EXPECT_EQ((std::vector<std::string>{"0x1e=037", "z"}), then.operands);
  ASSERT_TRUE(then.pair);
  EXPECT_EQ(30, then.pair->first);
  EXPECT_EQ(31, then.pair->second);

  EXPECT_FALSE(commandline::parse({"-q", "2", "16:7"}, in).pair);             // no "=": no pair
  EXPECT_EQ(-1, commandline::parse({"-q", "2", "65535=1"}, in).pair->first);  // 16 bits

  // Inside a dry run "--dry-run" is no option.
  invocation = commandline::parse({"--dry-run", "--dry-run", "0"}, in);
  ASSERT_TRUE(invocation.then);
  EXPECT_FALSE(invocation.then->command);
  EXPECT_TRUE(commandline::parse({"--dry-run", "--help"}, in).then->command);
}

}  // namespace
