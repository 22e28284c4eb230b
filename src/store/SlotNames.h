#pragma once
// Every name the store makes or looks for, and the one directory each is in. A slot's files
// live in its own directory (SAVE0 for slot 0), found once at the start of a run:
//   SAVETREE.DAT, SAVEVARS.DAT   the slot files;
//   SAVETREE.BAK, .B01 ... .B99, .ORG
//                                their backups (Generations.h);
//   SAVETREE.T3F                 a new file that is to replace SAVETREE.DAT, and the temporary
//                                name of a backup that is being replaced ("T" and two
//                                hexadecimal digits);
//   savetree.new, savetree.dat.tmp, savetree.bak.tmp
//                                the temporary names of earlier skry builds;
//   SKRY.JNL                     the journal of a commit of two files, or of the steps of a
//                                renumbering or a pruning of the generations;
//   SKRY.BAD                     a journal that no commit of this slot wrote, set aside;
//   SKRY.LCK                     the lock;
//   SKRY.HIS                     the history of the slot's edits (kept for it; none is written
//                                yet).
// A slot file that is a symbolic link is edited in its target: the new file that replaces the
// target is made in the target's directory, under the target's name with a temporary extension.
//
// A name the store looks for (a slot file, a backup) is matched in its directory only: the
// entry spelled as the name is composed when there is one, else the first entry in byte order
// that matches it without regard to ASCII letter case (games copied from DOS spell their files
// either way). No name ever looks into another directory: two copies of a game in folders "DF"
// and "df" never see each other's files. The store's own names (SKRY.*, new and temporary
// names) are used exactly as composed. Where the file system ignores letter case (Windows),
// the one entry that a name opens is named as the directory spells it ("SAVETREE.B01" for a
// composed "savetree.b01"), and a name composed for a file to be made takes the slot file's
// letter case.
#include <string>
#include <vector>

namespace store {

constexpr const char* kJournalFileName = "SKRY.JNL";
constexpr const char* kSetAsideJournalFileName = "SKRY.BAD";
constexpr const char* kLockFileName = "SKRY.LCK";
constexpr const char* kHistoryFileName = "SKRY.HIS";

/// Where a slot's files are: its directory and the paths of its two files there.
struct SlotPlace {
  std::string directory;
  std::string saveTree;
  std::string saveVars;
};

/// The place of slot number (0 to 9) in the game's directory prefix ("" for the current one,
/// else ending in a separator). The slot's directory is the one that holds SAVETREE.DAT, each of
/// "save0" and "savetree.dat" in any letter case, the spelling as composed first; the game's
/// directory is taken as given where it is, else in the first letter case in which it holds
/// the slot. When no SAVETREE.DAT is found, its path is the one composed ("save0/savetree.dat").
/// SAVEVARS.DAT is looked for in the slot's directory only.
SlotPlace locateSlot(const std::string& prefix, int number);

/// The entry of directory called name, as said above: name itself when the directory has an
/// entry so spelled or none that matches it, else the first entry in byte order that matches it
/// without regard to ASCII letter case.
std::string entryIn(const std::string& directory, const std::string& name);

/// The backup of slotFile whose name ends in extension ("bak", "org", "b07") in place of the
/// slot file's: composed in the letter case of slotFile's name ("SAVETREE.BAK" for
/// "SAVETREE.DAT"), matched in slotFile's directory.
std::string backupPath(const std::string& slotFile, const char* extension);

/// The number of entry as a numbered backup of the slot file called fileName ("SAVETREE.B07"
/// gives 7 for "SAVETREE.DAT", in any letter case); 0 when it is none.
unsigned generationNumberOf(const std::string& entry, const std::string& fileName);

/// A temporary name beside path, new for each call of the process: its last three characters
/// replaced by "T" and two hexadecimal digits ("SAVETREE.T3F" for "SAVETREE.DAT", in its
/// directory). Never looked up: a file is only ever made under it exclusively.
std::string temporaryBeside(const std::string& path);
/// True when entry (a name without a directory) is a temporary name that temporaryBeside makes
/// for a file called fileName.
bool isTemporaryOf(const std::string& entry, const std::string& fileName);
/// The paths that earlier skry builds wrote slotFile's new contents and backups through, in its
/// directory, as they composed them.
std::vector<std::string> earlierTemporaries(const std::string& slotFile);

/// A directory in which the store makes names for a slot file, and the name it makes them
/// from.
struct NamePlace {
  std::string directory;
  std::string fileName;
};
/// For each slot file its own directory and name, and for a symlink also its target's
/// directory and name, where the new file that replaces the target is made.
std::vector<NamePlace> namePlaces(const std::vector<std::string>& slotFiles);

/// The store's own files in the slot's directory.
std::string journalPath(const std::string& slotDirectory);
std::string setAsideJournalPath(const std::string& slotDirectory);

/// True when name, a plain file name, is one that the store makes or keeps in the slot's
/// directory for the slot file called slotFileName, in any letter case: the slot file itself,
/// its backups (.BAK, .B00 to .B99, .ORG), its new and temporary names, and the earlier builds'.
bool isStoreNameOf(const std::string& name, const std::string& slotFileName);
/// True when name, a plain file name, is one of the store's own files (SKRY.JNL, SKRY.BAD,
/// SKRY.LCK, SKRY.HIS), in any letter case.
bool isProtocolFileName(const std::string& name);
/// True when name can only be an entry of a directory: not empty, not "." or "..", and with no
/// separator, drive or NUL in it.
bool isPlainFileName(const std::string& name);

}  // namespace store
