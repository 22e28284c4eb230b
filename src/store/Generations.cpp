#include "store/Generations.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "store/SlotNames.h"

namespace store {

using namespace platform;

namespace {

// Tries a few temporary names: one that exists already is a stale file or a trap, never used.
constexpr int kTemporaryNameTries = 16;

std::string twoDigits(unsigned number) {
  return std::string{static_cast<char>('0' + number / 10 % 10),
                     static_cast<char>('0' + number % 10)};
}

unsigned newestOf(const std::vector<std::string>& slotFiles) {
  unsigned newest = 0;
  for (const std::string& file : slotFiles) {
    const std::vector<unsigned> numbers = generationNumbers(file);
    if (!numbers.empty()) newest = std::max(newest, numbers.front());
  }
  return newest;
}

bool exists(const std::string& path) {
  FileStatus status;
  return statusOf(path, status);
}

}  // namespace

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

bool linkOrCopyToNew(const std::string& existing, const std::string& name) {
  if (makeHardLink(existing, name)) return true;
  if (!linksUnsupported(errno)) return false;
  return copyToNewFile(existing, name);
}

bool replaceWithLinkOrCopy(const std::string& existing, const std::string& name) {
  const PreparedPath target(name);
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const std::string temporary = temporaryBeside(name);
    // Both names ready before the link exists: nothing between it and its rename or removal
    // can fail for want of memory and leave it behind.
    const PreparedPath made(temporary);
    if (!linkOrCopyToNew(existing, temporary)) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (renameReplacing(made, target)) return true;
    const int error = errno;
    (void)removeName(made);
    errno = error;
    return false;
  }
  return false;
}

void GenerationKeeper::renumber() {
  std::vector<Generation> generations = slotGenerations(slotFiles_);
  std::reverse(generations.begin(), generations.end());  // oldest first
  unsigned next = 1;
  for (const Generation& generation : generations) {
    if (generation.number != next) {
      for (std::size_t i = 0; i < slotFiles_.size(); ++i) {
        if (!generation.holds[i]) continue;
        (void)renameReplacing(generationPath(slotFiles_[i], generation.number),
                              generationPath(slotFiles_[i], next));
      }
    }
    ++next;
  }
}

void GenerationKeeper::adoptLatestBackups() {
  unsigned number = 0;
  for (const std::string& file : slotFiles_) {
    const std::string latest = latestBackupPath(file);
    if (!exists(latest)) continue;
    const std::vector<unsigned> numbers = generationNumbers(file);
    if (!numbers.empty() && sameContents(latest, generationPath(file, numbers.front()))) continue;
    if (number == 0) number = newestOf(slotFiles_) + 1;
    // Taken back with the rest when the commit fails: the backup is as it was then.
    const std::size_t index = static_cast<std::size_t>(&file - slotFiles_.data());
    made_.push_back(Made{index, generationPath(file, number), 0, false, false});
    if (!linkOrCopyToNew(latest, made_.back().generation)) made_.pop_back();
  }
}

bool GenerationKeeper::keep(const std::vector<std::size_t>& changed,
                            const std::vector<std::string>& targets, const ErrorReporter& errors) {
  takeBack();
  if (newestOf(slotFiles_) >= kLastGenerationNumber) renumber();
  adoptLatestBackups();
  if (newestOf(slotFiles_) >= kLastGenerationNumber) renumber();
  const unsigned number = newestOf(slotFiles_) + 1;
  for (const std::size_t file : changed) {
    const std::string& slotFile = slotFiles_[file];
    const std::vector<unsigned> numbers = generationNumbers(slotFile);
    Made made{file, generationPath(slotFile, number), numbers.empty() ? 0 : numbers.front(), false,
              false};
    // Kept before the link is made: nothing that can fail comes between them.
    made_.push_back(made);
    errno = 0;
    if (!linkOrCopyToNew(targets[file], made.generation)) {
      made_.pop_back();
      errors.reportError(made.generation);
      takeBack();
      return false;
    }
    const std::string latest = latestBackupPath(slotFile);
    errno = 0;
    if (!replaceWithLinkOrCopy(targets[file], latest)) {
      errors.reportError(latest);
      takeBack();
      return false;
    }
    made_.back().replacedLatest = true;
    const std::string original = originalPath(slotFile);
    errno = 0;
    if (exists(original)) continue;
    if (!linkOrCopyToNew(targets[file], original)) {
      errors.reportError(original);
      takeBack();
      return false;
    }
    made_.back().madeOriginal = true;
  }
  return true;
}

GenerationKeeper::~GenerationKeeper() {
  // A failed allocation on the way (the wide names, on Windows) is tried once more.
  for (int attempt = 0; attempt < 2 && !made_.empty(); ++attempt) {
    try {
      takeBack();
    } catch (const std::bad_alloc&) {
    }
  }
}

void GenerationKeeper::takeBack() {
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
    if (made->madeOriginal) (void)removeName(originalPath(slotFile));
    (void)removeName(made->generation);
  }
  made_.clear();
}

void GenerationKeeper::prune() {
  for (const std::string& file : slotFiles_) {
    const std::vector<unsigned> numbers = generationNumbers(file);
    for (std::size_t i = kKeptGenerations; i < numbers.size(); ++i) {
      (void)removeName(generationPath(file, numbers[i]));
    }
  }
}

}  // namespace store
