#include "store/Generations.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "store/Checksum.h"
#include "store/SlotNames.h"

namespace store {

using namespace platform;

namespace {

// Tries a few temporary names: one that exists already is a stale file or a trap, never used.
constexpr int kTemporaryNameTries = 16;

unsigned newestOf(const std::vector<std::string>& slotFiles) {
  unsigned newest = 0;
  for (const std::string& file : slotFiles) {
    const std::vector<unsigned> numbers = generationNumbers(file);
    if (!numbers.empty()) newest = std::max(newest, numbers.front());
  }
  return newest;
}

bool exists(const std::string& path) {
  return statusOf(path).has_value();
}

}  // namespace

std::string twoDigits(unsigned number) {
  return std::string{static_cast<char>('0' + number / 10 % 10),
                     static_cast<char>('0' + number % 10)};
}

std::string generationPath(const std::string& slotFile, unsigned number) {
  return backupPath(slotFile, ("b" + twoDigits(number)).c_str());
}

std::string latestBackupPath(const std::string& slotFile) {
  return backupPath(slotFile, "bak");
}

std::string originalPath(const std::string& slotFile) {
  return backupPath(slotFile, "org");
}

std::vector<unsigned> generationNumbers(const std::string& slotFile) {
  std::vector<unsigned> numbers;
  const std::string fileName = fileNameOf(slotFile);
  for (const std::string& entry : directoryEntries(directoryOf(slotFile))) {
    const unsigned number = generationNumberOf(entry, fileName);
    if (number != 0) numbers.push_back(number);
  }
  std::sort(numbers.rbegin(), numbers.rend());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

std::vector<Generation> slotGenerations(const std::vector<std::string>& slotFiles) {
  std::vector<Generation> generations;
  for (std::size_t i = 0; i < slotFiles.size(); ++i) {
    for (const unsigned number : generationNumbers(slotFiles[i])) {
      auto found = std::find_if(generations.begin(), generations.end(),
                                [number](const Generation& g) { return g.number == number; });
      if (found == generations.end()) {
        generations.push_back(Generation{number, std::vector<bool>(slotFiles.size(), false)});
        found = generations.end() - 1;
      }
      found->holds[i] = true;
    }
  }
  std::sort(generations.begin(), generations.end(),
            [](const Generation& a, const Generation& b) { return a.number > b.number; });
  return generations;
}

Result<void> linkOrCopyToNew(const std::string& existing, const std::string& name) {
  Result<void> linked = makeHardLink(existing, name);
  if (linked || !linksUnsupported(linked.error().number)) return linked;
  return copyToNewFile(existing, name);
}

Result<void> replaceWithLinkOrCopy(const std::string& existing, const std::string& name) {
  const PreparedPath target(name);
  Result<void> linked = SystemError{EEXIST, name};
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const std::string temporary = temporaryBeside(name);
    // Both names ready before the link exists: nothing between it and its rename or removal
    // can fail for want of memory and leave it behind.
    const PreparedPath made(temporary);
    linked = linkOrCopyToNew(existing, temporary);
    if (!linked) {
      if (linked.error().number == EEXIST) continue;
      return linked;
    }
    Result<void> renamed = renameReplacing(made, target);
    if (!renamed) (void)removeName(made);
    return renamed;
  }
  return linked;
}

namespace {

constexpr const char* kRecordHeader = "skry generations 1\n";

// One step of a renumbering or a pruning, on every file of one generation.
struct Step {
  enum class Kind { Move, Drop } kind;
  unsigned number;  // the generation's
  unsigned to;      // Move: its new number
};

std::string recordText(const std::vector<Step>& steps) {
  std::string text = kRecordHeader;
  for (const Step& step : steps) {
    text += step.kind == Step::Kind::Move
                ? "move " + twoDigits(step.number) + ' ' + twoDigits(step.to) + '\n'
                : "drop " + twoDigits(step.number) + '\n';
  }
  text += "end " + hexOf(checksumOf(text)) + '\n';
  return text;
}

// A generation's number, two digits from 01 to 99, at text[at]; 0 when there is none.
unsigned numberAt(const std::string& text, std::size_t at) {
  if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
      text[at + 1] > '9') {
    return 0;
  }
  return static_cast<unsigned>((text[at] - '0') * 10 + (text[at + 1] - '0'));
}

// The steps of a whole record; false for one that is not whole.
bool parseRecord(const std::string& text, std::vector<Step>& steps) {
  const std::size_t header = std::strlen(kRecordHeader);
  const std::size_t endLine = text.rfind("end ");
  if (text.compare(0, header, kRecordHeader) != 0 || endLine == std::string::npos ||
      endLine < header || text.size() != endLine + 4 + 16 + 1 || text.back() != '\n' ||
      text.compare(endLine + 4, 16, hexOf(checksumOf(std::string_view(text).substr(0, endLine)))) !=
          0) {
    return false;
  }
  for (std::size_t at = header; at < endLine;) {
    Step step{};
    if (text.compare(at, 5, "move ") == 0 && at + 11 <= endLine && text[at + 7] == ' ' &&
        text[at + 10] == '\n') {
      step = Step{Step::Kind::Move, numberAt(text, at + 5), numberAt(text, at + 8)};
      at += 11;
      if (step.to == 0) return false;
    } else if (text.compare(at, 5, "drop ") == 0 && at + 8 <= endLine && text[at + 7] == '\n') {
      step = Step{Step::Kind::Drop, numberAt(text, at + 5), 0};
      at += 8;
    } else {
      return false;
    }
    if (step.number == 0) return false;
    steps.push_back(step);
  }
  return true;
}

// The names that step changes, as the slot is now: the files of the generation, and a file's
// SAVETREE.BAK that is a second name of the last of its generations that a drop removes.
struct Change {
  std::string from;
  std::string to;  // empty: from is removed
};

std::vector<Change> changesOf(const Step& step, const std::vector<std::string>& slotFiles) {
  std::vector<Change> changes;
  for (const std::string& file : slotFiles) {
    const std::string from = generationPath(file, step.number);
    if (!exists(from)) continue;
    if (step.kind == Step::Kind::Move) {
      const std::string to = generationPath(file, step.to);
      // A move made already: the next run that finishes the record finds the file there.
      if (!exists(to)) changes.push_back(Change{from, to});
      continue;
    }
    const std::vector<unsigned> numbers = generationNumbers(file);
    const std::string latest = latestBackupPath(file);
    if (numbers.front() == step.number && exists(latest) && sameContents(latest, from)) {
      changes.push_back(Change{latest, {}});
    }
    changes.push_back(Change{from, {}});
  }
  return changes;
}

// The error of a failed change is the name it failed to make (the one removed, or the new one).
Result<void> makeChanges(const std::vector<Change>& changes) {
  for (const Change& change : changes) {
    const Result<void> changed =
        change.to.empty() ? removeName(change.from) : renameReplacing(change.from, change.to);
    if (!changed) return changed.error().at(change.to.empty() ? change.from : change.to);
  }
  return done();
}

// Makes the steps, each whole before the next is planned. Where they change more than one name,
// their journal is written and synced first and removed after the last. A journal that cannot
// be removed is left to the next run, which finds every step made. The error of a failure with
// the journal is the journal's.
Result<void> makeSteps(const std::string& directory, const std::vector<std::string>& slotFiles,
                       const std::vector<Step>& steps) {
  std::size_t names = 0;
  for (const Step& step : steps) names += changesOf(step, slotFiles).size();
  if (names == 0) return done();
  const std::string journal = journalPath(directory);
  const bool recorded = names > 1 || steps.size() > 1;
  if (recorded) {
    const std::string text = recordText(steps);
    BinaryFile file;
    Result<void> written = file.open(journal, BinaryFile::Mode::CreateNew);
    if (!written) return written;
    written = file.writeAt(0, text.data(), text.size());
    if (written) written = file.sync();
    if (written) written = file.close();
    if (written) written = syncDirectory(directory);
    if (!written) {
      (void)file.close();
      (void)removeName(journal);
      return written.error().at(journal);
    }
  }
  for (const Step& step : steps) {
    if (Result<void> changed = makeChanges(changesOf(step, slotFiles)); !changed) return changed;
  }
  if (!recorded) return done();
  if (Result<void> synced = syncDirectory(directory); !synced) return synced;
  return removeName(journal);
}

}  // namespace

bool isGenerationRecord(const std::string& text) {
  const std::string_view header = kRecordHeader;
  // Or the start of one, cut past the "skry " that every journal begins with.
  return text.compare(0, header.size(), header) == 0 ||
         (text.size() > 5 && text.size() < header.size() && header.substr(0, text.size()) == text);
}

Result<bool> finishGenerationRecord(const std::string& text, const std::string& directory,
                                    const std::vector<std::string>& slotFiles) {
  std::vector<Step> steps;
  bool renumbering = false;
  if (!parseRecord(text, steps)) return renumbering;
  for (const Step& step : steps) renumbering = renumbering || step.kind == Step::Kind::Move;
  for (const Step& step : steps) {
    if (const Result<void> changed = makeChanges(changesOf(step, slotFiles)); !changed) {
      return changed.error();
    }
  }
  if (const Result<void> synced = syncDirectory(directory); !synced) return synced.error();
  return renumbering;
}

bool GenerationKeeper::nextNumber(unsigned& number, unsigned needed, const ErrorReporter& errors) {
  if (newestOf(slotFiles_) + needed > kLastGenerationNumber) {
    // Those beyond the kept generations go first.
    if (const Result<void> pruned = prune(kKeptGenerations); !pruned) {
      errors.report(pruned.error());
      return false;
    }
    // The kept ones move, oldest first, to the lowest numbers that no generation has (01 to 09,
    // as the numbers run out), so that no step's number is another's: whichever steps a run
    // killed on the way made, the next run sees which are left.
    const std::vector<Generation> generations = slotGenerations(slotFiles_);
    std::vector<bool> taken(kLastGenerationNumber + 1, false);
    for (const Generation& generation : generations) taken[generation.number] = true;
    std::vector<Step> steps;
    unsigned next = 1;
    for (auto generation = generations.rbegin(); generation != generations.rend(); ++generation) {
      while (next <= kLastGenerationNumber && taken[next]) ++next;
      if (next > kLastGenerationNumber) break;
      steps.push_back(Step{Step::Kind::Move, generation->number, next++});
    }
    if (const Result<void> renumbered = makeSteps(directory_, slotFiles_, steps); !renumbered) {
      errors.report(renumbered.error());
      return false;
    }
  }
  number = newestOf(slotFiles_) + 1;
  if (number + needed - 1 <= kLastGenerationNumber) return true;
  // Only where names in the folder stood in the way of the renumbering.
  errors.reportError(generationPath(slotFiles_.front(), number), EEXIST);
  return false;
}

bool GenerationKeeper::adoptLatestBackups(const ErrorReporter& errors) {
  unsigned number = 0;
  for (std::size_t index = 0; index < slotFiles_.size(); ++index) {
    const std::string& file = slotFiles_[index];
    const std::string latest = latestBackupPath(file);
    if (!exists(latest)) continue;
    const std::vector<unsigned> numbers = generationNumbers(file);
    if (!numbers.empty() && sameContents(latest, generationPath(file, numbers.front()))) continue;
    // Room for the edit's own generation after this one too.
    if (number == 0 && !nextNumber(number, 2, errors)) return false;
    // Taken back with the rest when the commit fails: the backup is as it was then.
    made_.push_back(Made{index, generationPath(file, number), 0, false});
    if (!linkOrCopyToNew(latest, made_.back().generation)) made_.pop_back();
  }
  return true;
}

bool GenerationKeeper::keep(const std::vector<std::size_t>& changed,
                            const std::vector<std::string>& targets, const ErrorReporter& errors) {
  takeBack();
  unsigned number = 0;
  if (!adoptLatestBackups(errors) || !nextNumber(number, 1, errors)) {
    takeBack();
    return false;
  }
  number_ = number;
  for (const std::size_t file : changed) {
    const std::string& slotFile = slotFiles_[file];
    const std::vector<unsigned> numbers = generationNumbers(slotFile);
    Made made{file, generationPath(slotFile, number), numbers.empty() ? 0 : numbers.front(), false};
    // Kept before the link is made: nothing that can fail comes between them.
    made_.push_back(made);
    if (const Result<void> linked = linkOrCopyToNew(targets[file], made.generation); !linked) {
      made_.pop_back();
      errors.reportError(made.generation, linked.error().number);
      takeBack();
      return false;
    }
    const std::string latest = latestBackupPath(slotFile);
    if (const Result<void> replaced = replaceWithLinkOrCopy(targets[file], latest); !replaced) {
      errors.reportError(latest, replaced.error().number);
      takeBack();
      return false;
    }
    made_.back().replacedLatest = true;
  }
  if (!keepOriginals(changed, targets, errors)) {
    takeBack();
    return false;
  }
  return true;
}

bool GenerationKeeper::keepOriginals(const std::vector<std::size_t>& changed,
                                     const std::vector<std::string>& targets,
                                     const ErrorReporter& errors) {
  for (std::size_t file = 0; file < slotFiles_.size(); ++file) {
    const std::string original = originalPath(slotFiles_[file]);
    if (exists(original)) continue;
    const bool edited = std::find(changed.begin(), changed.end(), file) != changed.end();
    if (edited) {
      madeOriginals_.push_back(original);
      const Result<void> linked = linkOrCopyToNew(targets[file], original);
      if (linked) continue;
      madeOriginals_.pop_back();
      errors.reportError(original, linked.error().number);
      return false;
    }
    // The file stays the slot's: its oldest state must be a file of its own, never a second
    // name that the game's next save would write through.
    const Result<std::string> target = resolvedPath(slotFiles_[file]);
    if (!target) continue;
    const Result<FileStatus> status = statusOf(*target);
    if (!status || !status->regular) continue;
    Result<void> made = SystemError{EEXIST, original};
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
      const std::string temporary = temporaryBeside(original);
      originals_.push_back(Original{temporary, original});
      made = copyToNewFile(*target, temporary);
      if (made) break;
      originals_.pop_back();
      if (made.error().number != EEXIST) break;
    }
    if (!made) {
      errors.reportError(original, made.error().number);
      return false;
    }
  }
  return true;
}

GenerationKeeper::~GenerationKeeper() {
  // A failed allocation on the way (the wide names, on Windows) is tried once more.
  for (int attempt = 0;
       attempt < 2 && !(made_.empty() && madeOriginals_.empty() && originals_.empty()); ++attempt) {
    try {
      takeBack();
    } catch (const std::bad_alloc&) {
    }
  }
}

void GenerationKeeper::takeBack() {
  // A run killed on the way leaves the edit's new files, and the next run puts right what is
  // left of this (dropBackupsOfLiveFiles).
  for (const Original& made : originals_) (void)removeName(made.temporary);
  originals_.clear();
  for (const std::string& original : madeOriginals_) (void)removeName(original);
  madeOriginals_.clear();
  // Newest first: SAVETREE.BAK goes back to a generation before that one is taken back.
  for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
    const std::string& slotFile = slotFiles_[made->file];
    if (made->replacedLatest) {
      const std::string latest = latestBackupPath(slotFile);
      if (made->previousNewest != 0) {
        (void)replaceWithLinkOrCopy(generationPath(slotFile, made->previousNewest), latest);
      } else {
        (void)removeName(latest);
      }
    }
    (void)removeName(made->generation);
  }
  made_.clear();
}

void GenerationKeeper::prune() {
  // The edit is made: what is not pruned now, the next edit prunes.
  (void)prune(kKeptGenerations);
}

Result<void> GenerationKeeper::prune(std::size_t kept) {
  const std::vector<Generation> generations = slotGenerations(slotFiles_);
  std::vector<Step> steps;
  for (std::size_t i = generations.size(); i > kept; --i) {
    steps.push_back(Step{Step::Kind::Drop, generations[i - 1].number, 0});
  }
  return makeSteps(directory_, slotFiles_, steps);
}

}  // namespace store
