/*
 * Composes and recognizes the file names of a slot, without creating, renaming or removing a file.
 * The slot's directory is settled first, from the path at which the tree file is found, and later
 * lookups match names inside a given directory. Some functions compose a backup or temporary name
 * and others test whether a directory entry has that form, so a change to a form must be made on
 * both sides. The functions keep no state of their own between calls.
 */
#include "store/SlotNames.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace store {

using namespace platform;

namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of fileName's stem: up to its last ".", or all of it.
std::size_t stemOf(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName.size() : dot;
}

bool sameStem(const std::string& entry, const std::string& fileName, std::size_t stem) {
  // The strict size test also ensures that a character follows the stem, so entry[stem] exists.
  return entry.size() > stem && sameIgnoringAsciiCase(std::string_view(entry).substr(0, stem),
                                                      std::string_view(fileName).substr(0, stem));
}

// True when entry is fileName's stem, "." and "B" with two digits ("SAVETREE.B07").
bool isNumberedBackupOf(const std::string& entry, const std::string& fileName) {
  const std::size_t stem = stemOf(fileName);
  // The length is tested first, which keeps the indexes after it in range: for SAVETREE.DAT the
  // stem is 8 and entry must have 12 characters.
  return entry.size() == stem + 4 && sameStem(entry, fileName, stem) && entry[stem] == '.' &&
         (entry[stem + 1] == 'B' || entry[stem + 1] == 'b') && isDigit(entry[stem + 2]) &&
         isDigit(entry[stem + 3]);
}

}  // namespace

SlotPlace locateSlot(const std::string& prefix, int number) {
  // Needs a number from 0 to 9, as one character is added: 3 makes "save3", but 10 would make
  // "save:".
  const std::string directory = prefix + "save" + static_cast<char>('0' + number);
  // The one look without regard to letter case above the slot's directory: which directory
  // it is. Every name below it is found in it alone.
  SlotPlace place;
  place.saveTree =
      resolveCaseInsensitive(directory + pathSeparator() + std::string("savetree.dat"));
  place.directory = directoryOf(place.saveTree);
  place.saveVars = joinPath(place.directory, entryIn(place.directory, "savevars.dat"));
  return place;
}

std::string entryIn(const std::string& directory, const std::string& name) {
  if (fileNamesIgnoreCase()) return spelledEntry(directory, name);
  // The exact spelling wins, and then the directory need not be listed.
  if (statusOf(joinPath(directory, name))) return name;
  const std::string* first = nullptr;
  const std::vector<std::string> entries = directoryEntries(directory);
  for (const std::string& entry : entries) {
    // Taking the least in byte order makes the choice independent of the order of the listing:
    // SAVETREE.DAT comes before savetree.dat, as capitals sort first.
    if (sameIgnoringAsciiCase(entry, name) && (first == nullptr || entry < *first)) first = &entry;
  }
  return first == nullptr ? name : *first;
}

std::string backupPath(const std::string& slotFile, const char* extension) {
  const std::string directory = directoryOf(slotFile);
  return joinPath(directory, entryIn(directory, fileNameOf(withExtension(slotFile, extension))));
}

unsigned generationNumberOf(const std::string& entry, const std::string& fileName) {
  // A .B00 entry gives 0 as well, so a caller cannot tell it from no backup, though isStoreNameOf
  // accepts it.
  if (!isNumberedBackupOf(entry, fileName)) return 0;
  const std::size_t digits = stemOf(fileName) + 2;
  return static_cast<unsigned>((entry[digits] - '0') * 10 + (entry[digits + 1] - '0'));
}

std::string temporaryBeside(const std::string& path) {
  return withExtension(path, temporaryExtension().c_str());
}

bool isTemporaryOf(const std::string& entry, const std::string& fileName) {
  // SAVETREE.DAT keeps 9 characters, "SAVETREE.", and SKRY.HIS keeps 5, so SKRY.T3F is a temporary
  // name of the latter.
  const std::size_t kept = fileName.size() >= 3 ? fileName.size() - 3 : fileName.size();
  if (entry.size() != kept + 3) return false;
  if (!sameIgnoringAsciiCase(std::string_view(entry).substr(0, kept),
                             std::string_view(fileName).substr(0, kept))) {
    return false;
  }
  return (entry[kept] == 'T' || entry[kept] == 't') && isHexDigit(entry[kept + 1]) &&
         isHexDigit(entry[kept + 2]);
}

std::vector<std::string> earlierTemporaries(const std::string& slotFile) {
  return {withExtension(slotFile, "new"), slotFile + ".tmp",
          withExtension(slotFile, "bak") + ".tmp"};
}

std::vector<NamePlace> namePlaces(const std::vector<std::string>& slotFiles) {
  std::vector<NamePlace> places;
  for (const std::string& file : slotFiles) {
    places.push_back(NamePlace{directoryOf(file), fileNameOf(file)});
    const Result<FileStatus> status = statusOf(file);
    if (!status || !status->symlink) continue;
    // A link whose target cannot be resolved adds just its own place.
    if (const Result<std::string> target = resolvedPath(file)) {
      places.push_back(NamePlace{directoryOf(*target), fileNameOf(*target)});
    }
  }
  return places;
}

std::string journalPath(const std::string& slotDirectory) {
  return joinPath(slotDirectory, kJournalFileName);
}

std::string setAsideJournalPath(const std::string& slotDirectory) {
  return joinPath(slotDirectory, kSetAsideJournalFileName);
}

bool isStoreNameOf(const std::string& name, const std::string& slotFileName) {
  // The comparisons are with bare file names, so slotFileName must carry no directory.
  if (sameIgnoringAsciiCase(name, slotFileName) || isNumberedBackupOf(name, slotFileName) ||
      isTemporaryOf(name, slotFileName)) {
    return true;
  }
  for (const char* extension : {"bak", "org"}) {
    if (sameIgnoringAsciiCase(name, withExtension(slotFileName, extension))) return true;
  }
  for (const std::string& earlier : earlierTemporaries(slotFileName)) {
    if (sameIgnoringAsciiCase(name, earlier)) return true;
  }
  return false;
}

bool isProtocolFileName(const std::string& name) {
  for (const char* own :
       {kJournalFileName, kSetAsideJournalFileName, kLockFileName, kHistoryFileName}) {
    if (sameIgnoringAsciiCase(name, own)) return true;
  }
  return false;
}

bool isPlainFileName(const std::string& name) {
  // The journal parsers check names with this before they are joined to a directory: a separator
  // or ".." could lead out of it, and a NUL would end the name early in a C string.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(pathSeparators()) == std::string::npos &&
         name.find(':') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace store
