// Every command example of the README and the manual page runs on a fresh copy of the demo
// game directory and does what its text says.
//
// An example is a line of a code block (README: indented by four spaces or inside ``` fences;
// manual page: between .nf and .fi, or .EX and .EE) whose first word is "skry", or that starts
// with environment assignments (SKRY=...) followed by "skry". Synopsis lines (with "slot#" or
// "[") are not examples. A comment after " #" that says "fails" or "status N" gives the
// status the example must end with; otherwise it is 0. The run's SKRY is the demo copy,
// whatever the example assigns; words from the first shell operator (">", "|", ...) on are
// left out. A pair file that an example names ("@changes.txt") holds one pair, "gold +100".
//
// "-p", "-P" and "-u" examples that succeed must change each field of their pairs as the pair
// says (read through --json before and after), and "--item" examples each field of their item;
// an example that fails must leave the slot files as they were.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DemoGame.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

const std::string kPairFilePair = "gold +100";

struct Example {
  std::string where;  // file:line
  std::vector<std::string> arguments;
  int status = 0;
  bool fails = false;  // any status but 0
  std::string comment;
};

std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The manual page's escapes that examples use: "\-" for "-", "\e" for "\".
std::string unescapeRoff(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == 'e')) {
      plain += text[i + 1] == '-' ? '-' : '\\';
      ++i;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// The shell words of a command line, double and single quotes taken off.
std::vector<std::string> shellWords(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (const char c : command) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

bool isShellOperator(const std::string& word) {
  return word == "|" || word == ";" || word == "&&" || word == "||" || word == "&" ||
         word.find('>') != std::string::npos || word.find('<') != std::string::npos;
}

// The example on one line of a code block, if it is one.
std::optional<Example> exampleOn(const std::string& line, const std::string& where) {
  std::string command = line;
  std::string comment;
  const std::size_t hash = command.find(" #");
  if (hash != std::string::npos) {
    comment = command.substr(hash + 2);
    command.resize(hash);
  }
  const std::size_t first = command.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  command = command.substr(first);
  if (command.rfind("skry", 0) != 0 && command.rfind("SKRY=", 0) != 0) return std::nullopt;
  if (command.find("slot#") != std::string::npos || command.find('[') != std::string::npos) {
    return std::nullopt;  // a synopsis
  }
  std::vector<std::string> words = shellWords(command);
  std::size_t program = 0;
  while (program < words.size() && words[program].find('=') != std::string::npos &&
         words[program].find('=') > 0 && words[program][0] != '-') {
    ++program;  // an environment assignment
  }
  if (program >= words.size() || words[program] != "skry") return std::nullopt;
  Example example;
  example.where = where;
  example.comment = comment;
  for (std::size_t i = program + 1; i < words.size() && !isShellOperator(words[i]); ++i) {
    example.arguments.push_back(words[i]);
  }
  const std::size_t status = comment.find("status ");
  if (status != std::string::npos) {
    example.status = std::stoi(comment.substr(status + 7));
    example.fails = example.status != 0;
  } else if (comment.find("fails") != std::string::npos) {
    example.fails = true;
  }
  return example;
}

std::vector<Example> readmeExamples(const std::filesystem::path& path) {
  std::vector<Example> examples;
  const std::vector<std::string> lines = readLines(path);
  bool fenced = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    if (!fenced && line.rfind("    ", 0) != 0) continue;
    if (auto example = exampleOn(line, "README.md:" + std::to_string(i + 1))) {
      examples.push_back(*example);
    }
  }
  return examples;
}

std::vector<Example> manualExamples(const std::filesystem::path& path) {
  std::vector<Example> examples;
  const std::vector<std::string> lines = readLines(path);
  bool inBlock = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == ".nf" || line == ".EX") {
      inBlock = true;
    } else if (line == ".fi" || line == ".EE") {
      inBlock = false;
    } else if (inBlock && line.rfind('.', 0) != 0) {
      if (auto example = exampleOn(unescapeRoff(line), "skry.1:" + std::to_string(i + 1))) {
        examples.push_back(*example);
      }
    }
  }
  return examples;
}

// The player fields of the slot as --json reads them.
rapidjson::Document playerFields(const TempDir& temp) {
  const SkryResult result = runSkry({"--json", "0"}, (temp.path() / "game").string(), temp.path());
  rapidjson::Document document;
  document.Parse(result.out.c_str(), result.out.size());
  EXPECT_FALSE(document.HasParseError()) << result.out << result.err;
  return document;
}

// The pairs an editing example applies: its words after the slot number, a pair file's pair
// for each "@" word.
std::vector<std::pair<std::string, std::string>> pairsOf(const Example& example) {
  std::vector<std::string> words;
  for (std::size_t i = 2; i < example.arguments.size(); ++i) {
    const std::string& word = example.arguments[i];
    if (word[0] == '@') {
      for (const std::string& pairWord : shellWords(kPairFilePair)) {
        words.push_back(pairWord);
      }
    } else {
      words.push_back(word);
    }
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) pairs.emplace_back(words[i], words[i + 1]);
  return pairs;
}

// Each field of the pairs changed as its value says ("-u" negating it).
void expectChanged(const Example& example, const rapidjson::Value& before,
                   const rapidjson::Value& after) {
  const bool reverse = example.arguments[0] == "-u";
  for (const auto& [key, value] : pairsOf(example)) {
    SCOPED_TRACE(key + " " + value);
    ASSERT_TRUE(after.HasMember(key.c_str())) << "no such field in --json";
    const rapidjson::Value& was = before[key.c_str()];
    const rapidjson::Value& now = after[key.c_str()];
    if (now.IsBool()) {
      const bool set = value == "yes" || value == "Yes" || value == "1";
      EXPECT_EQ(reverse ? !set : set, now.GetBool());
    } else if (now.IsString()) {
      EXPECT_EQ(value, now.GetString());
    } else if (value[0] == '+' || value[0] == '-') {
      const std::int64_t delta = std::stoll(value);
      EXPECT_EQ(was.GetInt64() + (reverse ? -delta : delta), now.GetInt64());
    } else if (reverse) {
      // "-u" negates an absolute value instead of restoring it: the text must say so.
      EXPECT_NE(std::string::npos, example.comment.find("negat"))
          << "-u with an absolute value, and the text does not say that it negates it";
      EXPECT_EQ(0, (now.GetInt64() + std::stoll(value)) % 256);  // negated, in its width
    } else {
      EXPECT_EQ(std::stoll(value), now.GetInt64());
    }
  }
}

// The --json entry of the item or potion in chunk number chunk.
const rapidjson::Value* itemOf(const rapidjson::Document& document, std::int64_t chunk) {
  for (const rapidjson::Value& item : document["items"].GetArray()) {
    if (item["chunk"].GetInt64() == chunk) return &item;
  }
  return nullptr;
}

// "--item SLOT N KEY VALUE...": each field of item N changed as its value says, one pair after
// the other.
void expectItemChanged(const Example& example, const rapidjson::Document& before,
                       const rapidjson::Document& after) {
  const std::int64_t chunk = std::stoll(example.arguments.at(2));
  const rapidjson::Value* was = itemOf(before, chunk);
  const rapidjson::Value* now = itemOf(after, chunk);
  ASSERT_TRUE(was != nullptr && now != nullptr) << "no item " << chunk << " in --json";
  std::map<std::string, std::int64_t> expected;
  for (std::size_t i = 3; i + 1 < example.arguments.size(); i += 2) {
    std::string key = example.arguments[i];
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "maxuses") key = "maxUses";
    const std::string& value = example.arguments[i + 1];
    ASSERT_TRUE((*was)[key.c_str()].IsInt64()) << key;
    if (expected.count(key) == 0) expected[key] = (*was)[key.c_str()].GetInt64();
    const bool relative = value[0] == '+' || value[0] == '-';
    expected[key] = relative ? expected[key] + std::stoll(value) : std::stoll(value);
  }
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    ASSERT_TRUE((*now)[key.c_str()].IsInt64());
    EXPECT_EQ(value, (*now)[key.c_str()].GetInt64());
  }
}

void runExample(const Example& example) {
  SCOPED_TRACE(example.where);
  TempDir temp;
  demo::writeGame(temp.path() / "game");
  for (const std::string& word : example.arguments) {
    if (word.size() > 1 && word[0] == '@') {
      std::ofstream(temp.path() / word.substr(1), std::ios::binary) << kPairFilePair << '\n';
    }
  }
  const bool edit = example.arguments.size() >= 2 &&
                    (example.arguments[0] == "-p" || example.arguments[0] == "-P" ||
                     example.arguments[0] == "-u");
  const bool itemEdit = example.arguments.size() >= 3 && example.arguments[0] == "--item";
  rapidjson::Document before;
  if ((edit || itemEdit) && !example.fails) before = playerFields(temp);
  const FileSnapshot files = snapshotFiles(temp.path() / "game");
  const SkryResult result =
      runSkry(example.arguments, (temp.path() / "game").string(), temp.path());
  if (example.fails) {
    if (example.status != 0) {
      EXPECT_EQ(example.status, result.status) << result.out << result.err;
    } else {
      EXPECT_NE(0, result.status) << result.out << result.err;
    }
    EXPECT_EQ(files, snapshotFiles(temp.path() / "game")) << "a failing example wrote";
    return;
  }
  ASSERT_EQ(0, result.status) << result.out << result.err;
  if (edit) {
    const rapidjson::Document after = playerFields(temp);
    expectChanged(example, before["player"], after["player"]);
  }
  if (itemEdit) expectItemChanged(example, before, playerFields(temp));
}

TEST(DocumentedExamplesTest, EveryReadmeExampleDoesWhatItSays) {
  const std::vector<Example> examples =
      readmeExamples(std::filesystem::path(SKRY_SOURCE_DIR) / "README.md");
  EXPECT_GE(examples.size(), 5u) << "the README's examples were not found";
  for (const Example& example : examples) runExample(example);
}

TEST(DocumentedExamplesTest, EveryManualPageExampleDoesWhatItSays) {
  const std::vector<Example> examples =
      manualExamples(std::filesystem::path(SKRY_SOURCE_DIR) / "doc" / "skry.1");
  EXPECT_GE(examples.size(), 15u) << "the manual page's examples were not found";
  for (const Example& example : examples) runExample(example);
}

// The reading of examples itself, on lines of the kinds the two documents hold.
TEST(DocumentedExamplesTest, WhatCountsAsAnExample) {
  struct Case {
    std::string line;
    std::optional<std::vector<std::string>> arguments;  // none: not an example
    int status;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"    SKRY=~/dosgames/game skry -i 0       # what the character carries",
       std::vector<std::string>{"-i", "0"}, 0, false},
      {"    skry -p 0 strength 80   # fails (status 1): no such field",
       std::vector<std::string>{"-p", "0", "strength", "80"}, 1, true},
      {"    skry -Q 0 2>/dev/null   # fails", std::vector<std::string>{"-Q", "0"}, 0, true},
      {"    skry [-diIlpPQrRtuxX]  slot#  [field1  value1 ...]", std::nullopt, 0, false},
      {"    SKRY=\"$PWD/build/demo\" wine build-windows/skry.exe 0", std::nullopt, 0, false},
      {"    diff <(skry --json 0) <(skry --json 1)", std::nullopt, 0, false},
      {"    set \"SKRY=C:\\Games\\My Game\"", std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<Example> example = exampleOn(c.line, "case");
    ASSERT_EQ(c.arguments.has_value(), example.has_value());
    if (!example) continue;
    EXPECT_EQ(*c.arguments, example->arguments);
    EXPECT_EQ(c.status, example->status);
    EXPECT_EQ(c.fails, example->fails);
  }
  EXPECT_EQ("skry -p 0 \\ -x", unescapeRoff("skry \\-p 0 \\e \\-x"));
}

}  // namespace
