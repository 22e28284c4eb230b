// Writes the seed corpus of a fuzz target into a directory: skry_fuzz_seeds TARGET DIRECTORY.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "harness/Seeds.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: skry_fuzz_seeds read_only|editing|slot_files|command_line DIRECTORY\n";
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
