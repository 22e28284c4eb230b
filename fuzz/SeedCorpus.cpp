// Writes the seed corpus of a fuzz target into a directory: skry_fuzz_seeds TARGET DIRECTORY;
// or libFuzzer's dictionary of the command line's words: skry_fuzz_seeds --dictionary FILE.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "harness/Seeds.h"
#include "player/FieldTable.h"

using namespace player;

namespace {

// One dictionary entry: the word in double quotes, quotes and backslashes escaped, control
// characters as \xNN.
void entry(std::ostream& out, std::string_view word) {
  static const char kHex[] = "0123456789ABCDEF";
  out << '"';
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      out << "\\x" << kHex[byte >> 4] << kHex[byte & 0x0F];
      continue;
    }
    if (c == '"' || c == '\\') out << '\\';
    out << c;
  }
  out << "\"\n";
}

int writeDictionary(const char* path) {
  std::ofstream out(path, std::ios::trunc);
  for (const PlayerField& field : FieldTable) {
    if (!field.key.empty()) entry(out, field.key);
  }
  for (const char* word :
       {"-d", "-g", "-i",     "-I",  "-l", "-p",  "-P", "-q",     "-Q", "-r", "-R", "-t", "-u",
        "-x", "-X", "dfkmtu", "yes", "no", "Yes", "No", "@pairs", "=",  "0x", "+",  "--", "\n"}) {
    entry(out, word);
  }
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--dictionary") return writeDictionary(argv[2]);
  if (argc != 3) {
    std::cerr << "usage: skry_fuzz_seeds TARGET DIRECTORY | --dictionary FILE\n";
    return 1;
  }
  const auto target = fuzzing::targetNamed(argv[1]);
  if (!target) {
    std::cerr << "skry_fuzz_seeds: no target " << argv[1] << "\n";
    return 1;
  }
  const std::filesystem::path directory(argv[2]);
  std::filesystem::create_directories(directory);
  for (const auto& [name, bytes] : fuzzing::seedInputs(*target)) {
    std::ofstream file(directory / ("seed_" + name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      std::cerr << "skry_fuzz_seeds: cannot write " << (directory / name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
