#include "store/SlotBackups.h"

#include <cerrno>

#include "platform/ErrorReport.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "store/Generations.h"

namespace store {

using namespace platform;

namespace {

constexpr std::string_view kOriginalName = "ORG";

// path as its directory's listing spells it (entries), so that a backup is shown under the name
// its file has: the composed names ignore the letter case where the file system does (Windows).
// The spelling as composed when it is listed so, or not at all; else the first match in byte
// order.
std::string asListed(const std::string& path, const std::vector<std::string>& entries) {
  const std::string name = fileNameOf(path);
  const std::string* listed = nullptr;
  for (const std::string& entry : entries) {
    if (entry == name) return path;
    if (sameIgnoringAsciiCase(entry, name) && (listed == nullptr || entry < *listed)) {
      listed = &entry;
    }
  }
  return listed == nullptr ? path : joinPath(directoryOf(path), *listed);
}

}  // namespace

std::vector<SlotBackup> slotBackups(const std::vector<std::string>& slotFiles) {
  std::vector<SlotBackup> backups;
  std::vector<std::vector<std::string>> entries;
  entries.reserve(slotFiles.size());
  for (const std::string& file : slotFiles) entries.push_back(directoryEntries(directoryOf(file)));
  for (const Generation& generation : slotGenerations(slotFiles)) {
    SlotBackup backup{twoDigits(generation.number), generation.number,
                      std::vector<std::string>(slotFiles.size())};
    for (std::size_t i = 0; i < slotFiles.size(); ++i) {
      if (generation.holds[i]) {
        backup.files[i] = asListed(generationPath(slotFiles[i], generation.number), entries[i]);
      }
    }
    backups.push_back(std::move(backup));
  }

  SlotBackup original{std::string(kOriginalName), 0, std::vector<std::string>(slotFiles.size())};
  bool anyFile = false;
  bool anyOwnState = false;
  for (std::size_t i = 0; i < slotFiles.size(); ++i) {
    const std::string path = asListed(originalPath(slotFiles[i]), entries[i]);
    const Result<FileStatus> status = statusOf(path);
    if (!status) continue;
    original.files[i] = path;
    anyFile = true;
    // The state of a file that no edit has changed since is the file itself.
    const Result<std::string> live = resolvedPath(slotFiles[i]);
    bool kept = live && sameContents(path, *live);
    for (const SlotBackup& backup : backups) {
      if (backup.files[i].empty()) continue;
      // A second name of the file, or a copy of it where the file system has no links.
      if (sameContents(path, backup.files[i])) {
        kept = true;
        break;
      }
    }
    if (!kept) anyOwnState = true;
  }
  if (anyFile && anyOwnState) backups.push_back(std::move(original));
  return backups;
}

const SlotBackup* findBackup(const std::vector<SlotBackup>& backups, std::string_view name) {
  unsigned number = 0;
  const bool numbered = !name.empty() && name.size() <= 2 &&
                        name.find_first_not_of("0123456789") == std::string_view::npos;
  if (numbered) {
    for (const char digit : name) number = number * 10 + static_cast<unsigned>(digit - '0');
  }
  for (const SlotBackup& backup : backups) {
    if (backup.name == kOriginalName) {
      if (sameIgnoringAsciiCase(name, kOriginalName)) return &backup;
    } else if (numbered && backup.number == number) {
      return &backup;
    }
  }
  return nullptr;
}

std::string backupFileRefusal(const std::string& file) {
  BinaryFile opened;
  const Result<void> made =
      opened.open(file, BinaryFile::Mode::Read, BinaryFile::Kinds::RegularNoLink);
  const Result<FileStatus> status = made ? opened.status() : Result<FileStatus>(made.error());
  if (status) {
    if (status->size != 0) return {};
    return fileNameOf(file) + " is empty";
  }
  const int error = status.error().number;
  if (error == ELOOP) return fileNameOf(file) + " is a symbolic link";
  if (error == EINVAL || error == EISDIR) return fileNameOf(file) + " is not a regular file";
  // The error line as the reporter writes it, under the file's name as given.
  return errorText(file, error);
}

std::int64_t backupTime(const SlotBackup& backup) {
  for (const std::string& file : backup.files) {
    if (file.empty()) continue;
    const Result<FileStatus> status = statusOf(file);
    return status ? status->modifiedSeconds : 0;
  }
  return 0;
}

}  // namespace store
