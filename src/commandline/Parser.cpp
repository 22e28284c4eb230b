#include "commandline/Parser.h"

#include <iterator>

#include "text/Numbers.h"

using namespace text;

namespace commandline {

namespace {

bool isLongName(std::string_view name) {
  return name.size() > 2 && name.compare(0, 2, "--") == 0;
}

std::optional<int> slotOf(const std::string& argument, SlotRule rule) {
  if (rule == SlotRule::None) return std::nullopt;
  if (rule == SlotRule::LoneNumber &&
      (argument.empty() || argument[0] < '0' || argument[0] > '9')) {
    return std::nullopt;
  }
  // Blanks, a sign and what follows the digits are read as ever; but with no digit ("two", "")
  // the argument names no slot.
  const ParsedNumber number = parseDecimal(argument);
  if (number.digits == 0 || !number.inRange(0, kHighestSlot)) return std::nullopt;
  return static_cast<int>(number.magnitude);
}

std::optional<ItemPair> pairOf(const std::string& text) {
  const ParsedNumber first = parseWithBasePrefix(text);
  if (first.end >= text.size() || text[first.end] != '=') return std::nullopt;
  const ParsedNumber second = parseWithBasePrefix(text, first.end + 1);
  return ItemPair{first.low16(), second.low16()};
}

/// The command whose name is name; nothing when none is.
std::optional<std::size_t> find(std::string_view name, SyntaxTable table) {
  for (std::size_t i = 0; i < table.count; ++i) {
    if (table.entries[i].name == name) return i;
  }
  return std::nullopt;
}

/// The long option that the arguments begin with, when it takes the arguments after it.
std::optional<std::size_t> longOption(const std::vector<std::string>& arguments, SyntaxTable table,
                                      bool nested) {
  if (!isLongName(arguments[0])) return std::nullopt;
  const std::optional<std::size_t> found = find(arguments[0], table);
  if (!found) return std::nullopt;
  const Syntax& syntax = table.entries[*found];
  const std::size_t after = arguments.size() - 1;
  if (after < syntax.least || after > syntax.most || (nested && syntax.commandLine)) {
    return std::nullopt;
  }
  return found;
}

/// Reads what follows the option letter in its argument; false after a refusal.
bool readAttached(const Syntax& syntax, const std::string& option, Invocation& invocation) {
  if (syntax.attached == Attached::Text) invocation.attached = option.substr(2);
  if (syntax.attached != Attached::Letters) return true;
  for (std::size_t i = 2; i < option.size(); ++i) {
    const std::size_t letter = syntax.letters.find(option[i]);
    if (letter == std::string_view::npos) {
      invocation.refusal = std::string("`") + option[i] + "' is an unknown " +
                           std::string(syntax.letterName) + ".\n";
      return false;
    }
    invocation.letters |= std::uint32_t{1} << letter;
  }
  return true;
}

Invocation parseIn(std::vector<std::string> arguments, SyntaxTable table, bool nested);

/// The command at index and its arguments after the option in arguments (the option first).
Invocation invoke(std::size_t index, std::vector<std::string> arguments, SyntaxTable table,
                  Invocation invocation = Invocation()) {
  const Syntax& syntax = table.entries[index];
  invocation.command = index;
  // The operands are moved, not copied: "-x" may get thousands.
  auto next = arguments.begin() + (syntax.name.empty() ? 0 : 1);
  if (syntax.slot != SlotRule::None) invocation.slot = slotOf(*next++, syntax.slot);
  if (syntax.commandLine) {
    std::vector<std::string> rest(std::make_move_iterator(next),
                                  std::make_move_iterator(arguments.end()));
    invocation.then = std::make_unique<Invocation>(parseIn(std::move(rest), table, true));
    return invocation;
  }
  arguments.erase(arguments.begin(), next);
  invocation.operands = std::move(arguments);
  if (syntax.pairOperand && !invocation.operands.empty()) {
    invocation.pair = pairOf(invocation.operands[0]);
  }
  return invocation;
}

Invocation parseIn(std::vector<std::string> arguments, SyntaxTable table, bool nested) {
  if (arguments.empty()) return Invocation();
  if (const std::optional<std::size_t> option = longOption(arguments, table, nested)) {
    return invoke(*option, std::move(arguments), table);
  }
  if (arguments.size() == 1) {
    const std::optional<std::size_t> lone = find("", table);
    return lone ? invoke(*lone, std::move(arguments), table) : Invocation();
  }
  // Two or more arguments must begin with an option letter.
  const std::string& option = arguments[0];
  if (option.size() < 2 || option[0] != '-') return Invocation();
  const std::optional<std::size_t> letter = find(std::string_view(option).substr(0, 2), table);
  if (!letter) return Invocation();
  Invocation invocation;
  if (!readAttached(table.entries[*letter], option, invocation)) return invocation;
  return invoke(*letter, std::move(arguments), table, std::move(invocation));
}

}  // namespace

Invocation parse(std::vector<std::string> arguments, SyntaxTable table) {
  return parseIn(std::move(arguments), table, false);
}

}  // namespace commandline
