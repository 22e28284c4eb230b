#pragma once
// What the kill tests accept of a game directory after a killed run and the next run's recovery:
// one of the states the run goes between, each a snapshot of the whole directory, so that every
// generation is whole and nothing but the slot's own names has changed. An edit on generations
// up to 99 goes through two more: the old slot with its generations renumbered, and the new one
// with the generation that its pruning removes still there.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/RunSkry.h"

namespace robustness {

namespace killstates {

// The number of a numbered generation's name ("SAVE0/SAVETREE.B07" gives 7), or -1.
inline int generationNumberOf(const std::string& key) {
  const std::size_t dot = key.rfind('.');
  if (dot == std::string::npos || key.size() != dot + 4 || key[dot + 1] != 'B') return -1;
  const char tens = key[dot + 2];
  const char ones = key[dot + 3];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return -1;
  return (tens - '0') * 10 + (ones - '0');
}

inline std::string withGenerationNumber(const std::string& key, int number) {
  return key.substr(0, key.size() - 2) + static_cast<char>('0' + number / 10) +
         static_cast<char>('0' + number % 10);
}

}  // namespace killstates

/// files with the number of each numbered generation moved by by.
inline fixture::FileSnapshot renumbered(const fixture::FileSnapshot& files, int by) {
  fixture::FileSnapshot moved;
  for (const auto& [key, bytes] : files) {
    const int number = killstates::generationNumberOf(key);
    moved[number < 0 ? key : killstates::withGenerationNumber(key, number + by)] = bytes;
  }
  return moved;
}

/// after, with the files of reference that it has no name for: the generation that the edit's
/// pruning removed, when the run was killed between its commit and its pruning.
inline fixture::FileSnapshot unpruned(const fixture::FileSnapshot& after,
                                      const fixture::FileSnapshot& reference) {
  fixture::FileSnapshot files = after;
  for (const auto& [key, bytes] : reference) files.emplace(key, bytes);
  return files;
}

/// Renames the generations 01 to 09 of the slot in directory to 91 to 99, as 90 edits more
/// would have numbered them.
inline void numberUpTo99(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> generations;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (killstates::generationNumberOf(entry.path().filename().string()) > 0) {
      generations.push_back(entry.path());
    }
  }
  for (const std::filesystem::path& path : generations) {
    const std::string name = path.filename().string();
    std::filesystem::rename(path, directory / killstates::withGenerationNumber(
                                                  name, killstates::generationNumberOf(name) + 90));
  }
}

/// The entries of the slot directory that are second names of SAVETREE.DAT or SAVEVARS.DAT.
inline std::vector<std::string> secondNamesOfSlotFiles(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name == "SAVETREE.DAT" || name == "SAVEVARS.DAT") continue;
    for (const char* slotFile : {"SAVETREE.DAT", "SAVEVARS.DAT"}) {
      std::error_code error;
      if (std::filesystem::equivalent(entry.path(), directory / slotFile, error)) {
        names.push_back(name + " is " + slotFile);
      }
    }
  }
  return names;
}

/// The states a run may leave, by name; the first ones are the old slot.
class SlotStates {
 public:
  void add(std::string name, fixture::FileSnapshot files, bool old) {
    states_.push_back(State{std::move(name), std::move(files), old});
  }
  /// The name of the state files is, or empty when it is none of them.
  std::string nameOf(const fixture::FileSnapshot& files) const {
    for (const State& state : states_) {
      if (state.files == files) return state.name;
    }
    return {};
  }
  bool isOld(const std::string& name) const {
    for (const State& state : states_) {
      if (state.name == name) return state.old;
    }
    return false;
  }
  /// The files of the nearest state that differ from files, for the failure's message.
  std::string differences(const fixture::FileSnapshot& files) const {
    std::string text;
    std::size_t fewest = 0;
    for (const State& state : states_) {
      const std::vector<std::string> changed = fixture::changedFiles(state.files, files);
      if (!text.empty() && changed.size() >= fewest) continue;
      fewest = changed.size();
      text = "nearest " + state.name + ", differs in:";
      for (const std::string& key : changed) {
        text += " " + key;
        // The history is text: what it holds says which step it stopped at.
        if (key.size() >= 8 && key.compare(key.size() - 8, 8, "SKRY.HIS") == 0) {
          const auto expected = state.files.find(key);
          const auto found = files.find(key);
          text += "\n" + (expected != state.files.end() ? expected->second : "(none)\n") +
                  "but is\n" + (found != files.end() ? found->second : "(none)\n");
        }
      }
    }
    return text;
  }

 private:
  struct State {
    std::string name;
    fixture::FileSnapshot files;
    bool old;
  };
  std::vector<State> states_;
};

}  // namespace robustness
