/*
 * Lists the numbered generations first, then compares the oldest state with them to decide whether
 * it is added at the end. Each backup's files run parallel to slotFiles, and an empty string marks
 * a gap. findBackup points into the caller's vector, so its result holds only while that vector is
 * alive and unchanged.
 */
#include "platform/SlotBackups.h"

#include "platform/FileSystem.h"
#include "platform/Generations.h"
#include "platform/Paths.h"

namespace platform {

namespace {

constexpr std::string_view kOriginalName = "ORG";

}  // namespace

std::vector<SlotBackup> slotBackups(const std::vector<std::string>& slotFiles) {
  std::vector<SlotBackup> backups;
  for (const Generation& generation : slotGenerations(slotFiles)) {
    // Two digits with a leading zero: for 7, 7 / 10 % 10 is 0 and 7 % 10 is 7, giving "07".
    SlotBackup backup{std::string{static_cast<char>('0' + generation.number / 10 % 10),
                                  static_cast<char>('0' + generation.number % 10)},
                      generation.number, std::vector<std::string>(slotFiles.size())};
    for (std::size_t i = 0; i < slotFiles.size(); ++i) {
      if (generation.holds[i]) backup.files[i] = generationPath(slotFiles[i], generation.number);
    }
    backups.push_back(std::move(backup));
  }

  SlotBackup original{std::string(kOriginalName), 0, std::vector<std::string>(slotFiles.size())};
  bool anyFile = false;
  bool anyOwnState = false;
  for (std::size_t i = 0; i < slotFiles.size(); ++i) {
    const std::string path = originalPath(slotFiles[i]);
    FileStatus status;
    if (!statusOf(path, status)) continue;
    original.files[i] = path;
    anyFile = true;
    bool kept = false;
    for (const SlotBackup& backup : backups) {
      FileStatus other;
      // A second name of the file, or a copy of it where the file system has no links.
      if (!backup.files[i].empty() && statusOf(backup.files[i], other) &&
          (sameFile(status, other) || sameContents(path, backup.files[i]))) {
        kept = true;
        break;
      }
    }
    // One file whose state no generation holds is enough to list the oldest state, with all the
    // original files found.
    if (!kept) anyOwnState = true;
  }
  if (anyFile && anyOwnState) backups.push_back(std::move(original));
  return backups;
}

const SlotBackup* findBackup(const std::vector<SlotBackup>& backups, std::string_view name) {
  unsigned number = 0;
  // At most two digits, so the number stays below 100; "7" and "07" both give 7.
  const bool numbered = !name.empty() && name.size() <= 2 &&
                        name.find_first_not_of("0123456789") == std::string_view::npos;
  if (numbered) {
    for (const char digit : name) number = number * 10 + static_cast<unsigned>(digit - '0');
  }
  for (const SlotBackup& backup : backups) {
    // The oldest state is matched by name alone: its number is 0, and "0" must not select it.
    if (backup.name == kOriginalName) {
      if (sameIgnoringAsciiCase(name, kOriginalName)) return &backup;
    } else if (numbered && backup.number == number) {
      return &backup;
    }
  }
  return nullptr;
}

std::int64_t backupTime(const SlotBackup& backup) {
  for (const std::string& file : backup.files) {
    FileStatus status;
    // Gaps are skipped, but the first file named decides: if its status cannot be read, no later
    // file is tried.
    if (file.empty()) continue;
    return statusOf(file, status) ? status.modifiedSeconds : 0;
  }
  return 0;
}

}  // namespace platform
