#pragma once
// The command line's grammar: which command the arguments name and what they give it. It knows
// the shapes of the arguments only, nothing of what a command does: the table of commands
// hands it the syntax of each.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commandline {

/// Slots are numbered from 0 to this.
constexpr int kHighestSlot = 5;

/// What follows an option letter in its own argument.
enum class Attached {
  Ignored,  // read no further: "-iXYZ" is "-i"
  Letters,  // each a letter of Syntax::letters, in any order ("-gdk")
  Text,     // the rest of the argument ("-tFILE")
};

/// How the argument after the option is read as the slot.
enum class SlotRule {
  None,        // no slot: the arguments after the option are the operands
  Number,      // a decimal number from 0 to kHighestSlot, with a digit (" +3", "3rd"; not "x")
  LoneNumber,  // the same, beginning with a digit (a slot number standing alone)
};

/// How one command is written.
struct Syntax {
  /// "-i", "--json"; empty for the command that is a slot number alone.
  std::string_view name;
  SlotRule slot = SlotRule::Number;
  /// The arguments after the option, the slot included: at least least, at most most. An
  /// option letter takes any number after its slot.
  std::size_t least = 1;
  std::size_t most = SIZE_MAX;
  Attached attached = Attached::Ignored;
  /// Attached::Letters: the letters, and the word that names one in the refusal of another.
  std::string_view letters;
  std::string_view letterName;
  /// The first operand is read as "item#1=item#2".
  bool pairOperand = false;
  /// The arguments after the option are a command line of their own ("--dry-run"), in which
  /// this command is no option.
  bool commandLine = false;
};

/// "item#1=item#2": two numbers as "0x" hexadecimal, a leading "0" octal or decimal, each taken
/// as 16 bits.
struct ItemPair {
  std::int16_t first = 0;
  std::int16_t second = 0;
};

/// What the arguments ask for: the command and its arguments.
struct Invocation {
  /// The command's place in the table; nothing when the arguments fit no command (the usage
  /// text follows, after refusal when that is not empty).
  std::optional<std::size_t> command;
  std::string refusal;
  /// Attached::Text: the rest of the option's argument.
  std::string attached;
  /// Attached::Letters: bit i for letter i of Syntax::letters.
  std::uint32_t letters = 0;
  /// The slot number; nothing when the slot argument names none.
  std::optional<int> slot;
  /// The arguments after the slot (after the option, for a command without one).
  std::vector<std::string> operands;
  /// Syntax::pairOperand: the first operand's pair; nothing when it is no pair (or missing).
  std::optional<ItemPair> pair;
  /// Syntax::commandLine: the command line after the option.
  std::unique_ptr<Invocation> then;
};

/// The commands' syntaxes, in the order of their table.
struct SyntaxTable {
  const Syntax* entries;
  std::size_t count;
};

/// Reads the arguments (without the program's name) against the table. A long option is the
/// exact first argument with a number of arguments after it that it takes; anything else is
/// read as option letters: a lone slot number, or "-L" (L an option letter) and the slot.
Invocation parse(std::vector<std::string> arguments, SyntaxTable table);

}  // namespace commandline
