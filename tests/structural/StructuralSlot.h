#pragma once
// One slot for the structural edits' end-to-end tests: its records in file order, so that a
// test can build the file it expects with records dropped or replaced.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "support/GameRun.h"
#include "support/PlatformText.h"

namespace structural {

inline std::string asText(const fixture::Bytes& bytes) {
  return fixture::textOf(bytes);
}

class Slot : public fixture::GameRun {
 public:
  explicit Slot(fixture::Letters letters = fixture::Letters::Upper) : GameRun(letters) {}

  Slot& add(const fixture::Record& record) {
    records_.push_back(record);
    return *this;
  }
  Slot& faction(const fixture::Record& record) {
    factions_.push_back(record);
    return *this;
  }
  const fixture::Record& record(std::size_t place) const { return records_.at(place); }

  /// The tree: the records but the dropped ones, the replaced ones changed, then a
  /// zero-length entry.
  fixture::SaveTree tree(const std::set<std::size_t>& dropped = {},
                         const std::map<std::size_t, fixture::Record>& replaced = {}) const {
    fixture::SaveTree tree;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      if (dropped.count(i) != 0) continue;
      const auto it = replaced.find(i);
      tree.add(it != replaced.end() ? it->second : records_[i]);
    }
    tree.separator();
    return tree;
  }
  /// The faction data with the membership field (byte 29) of the given factions set to 0.
  fixture::SaveVars vars(const std::set<std::int16_t>& revoked = {}) const {
    fixture::SaveVars vars;
    for (fixture::Record record : factions_) {
      const std::int16_t id = static_cast<std::int16_t>(record[33] | record[34] << 8);
      if (revoked.count(id) != 0) record.set16(29, 0);
      vars.add(record);
    }
    return vars;
  }
  void write() {
    game().writeSaveTree(0, tree());
    if (!factions_.empty()) game().writeSaveVars(0, vars());
  }

  /// The snapshot key of a file of the slot directory. Where file names ignore letter case,
  /// keys are in lower case: a file that skry creates or renames is spelled as skry names it.
  std::string key(const std::string& name) const {
    return folded((game().slotDirectory(0) / name).lexically_relative(root()).generic_string());
  }
  std::filesystem::path path(const std::string& name) const {
    return game().slotDirectory(0) / name;
  }
  fixture::FileSnapshot snapshot() const {
    fixture::FileSnapshot snapshot;
    for (auto& [name, bytes] : fixture::snapshotFiles(root())) snapshot[folded(name)] = bytes;
    return snapshot;
  }
  // The slot's files as skry names them in its messages.
  std::string shownTree() const { return fixture::shownSaveTreePath(game(), 0); }
  std::string shownVars() const { return fixture::shownSaveVarsPath(game(), 0); }
  /// A file beside SAVETREE.DAT ("bak", "b01") as skry names it: the last three characters
  /// replaced, each letter in the letter case of the one it replaces.
  std::string shownTreeSibling(const char* extension) const {
    return sibling(shownTree(), extension);
  }
  std::string shownVarsSibling(const char* extension) const {
    return sibling(shownVars(), extension);
  }

  /// The slot line of a run on slot 0.
  std::string slotLine(bool updating) const {
    return "-- Using slot 0 `" + shownTree() + "' for input" +
           (updating ? ".  Updating it in place" : "") + ".\n";
  }

 private:
  static std::string folded(std::string name) {
    if (!platform::fileNamesIgnoreCase()) return name;
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
  }
  static std::string sibling(std::string path, const char* extension) {
    for (std::size_t i = 0; i < 3; ++i) {
      char& c = path[path.size() - 3 + i];
      const bool upper = c >= 'A' && c <= 'Z';
      const bool letter = extension[i] >= 'a' && extension[i] <= 'z';
      c = upper && letter ? static_cast<char>(extension[i] - 'a' + 'A') : extension[i];
    }
    return path;
  }

  std::vector<fixture::Record> records_;
  std::vector<fixture::Record> factions_;
};

}  // namespace structural
