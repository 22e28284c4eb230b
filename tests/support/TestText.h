#pragma once
// Texts that tests read and print: the lines of what skry printed or wrote, and a command line
// as typed, for the parameters of parameterised tests (which GoogleTest would show as bytes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fixture {

/// The lines of text, each without its line break; every line, the last too, must end with one.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line ends with a line break";
  return lines;
}

/// The arguments as typed after the program's name: "-p 0 gold +100".
inline std::string commandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + argument;
  return line;
}

}  // namespace fixture
