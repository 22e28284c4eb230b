#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fuzzing {

/// The fuzz targets. Each runs the real program in-process (the Run entry point) in a
/// fresh sandbox directory and checks what it did to the slot files.
///
/// Inputs of the first three: a selector byte, then the option's words up to the first line
/// break, then the file bytes.
///  - ReadOnly: the selector picks a read-only option ("-l", "-i", "-I", "-X", "-q", "-x" with
///    the words as chunk numbers, "-Q", "-t", or a bare slot number); the bytes are
///    SAVETREE.DAT, beside a sound SAVEVARS.DAT and SPELLS.STD. Nothing may change. The bare
///    slot number's input runs "--json 0" as well.
///  - Editing: the selector picks an editing option ("-p", "-P", "-u" with the words as pairs,
///    "-d", "-r", "-R", "-g" with the first word as its letters, "-q" with the first word as
///    its pair); the bytes are SAVETREE.DAT. Every byte outside the records the option may
///    change stays as it was, and the file frames into the same entries, but for the guild
///    membership chunks that "-g" cuts.
///  - SlotFiles: the selector's low nibble picks an option reading SAVEVARS.DAT or SPELLS.STD,
///    bit 6 leaves SAVEVARS.DAT out, bit 7 SPELLS.STD; the bytes are a 32-bit little-endian
///    length, that many bytes of SAVEVARS.DAT and then SPELLS.STD, beside a sound SAVETREE.DAT.
///  - CommandLine: the arguments separated by line breaks up to the first NUL byte, then the
///    content of the pair file "pairs" (use "@pairs"), all beside sound slot files.
///  - EditingWithFault: two bytes choosing one open, write, flush, close or rename of a slot
///    file or a backup to fail (the fault hook of test builds), then an Editing input. Whatever
///    fails, a failed run leaves the slot files as they were.
/// Names from the input ("-t" names, "@" pair files) are kept inside the sandbox.
enum class Target { ReadOnly, Editing, SlotFiles, CommandLine, EditingWithFault };

/// How EditingWithFault arms its fault: set by the builds that have the fault hook (the faults
/// fuzzer, the test suite); without it the fault bytes are passed over.
struct FaultArming {
  void (*arm)(std::uint8_t kind, std::uint8_t nth) = nullptr;
  void (*disarm)() = nullptr;
};
void setFaultArming(FaultArming arming);

const char* targetName(Target target);
std::optional<Target> targetNamed(const std::string& name);

/// Runs one input; empty when every check held, else what went wrong (the fuzzer then stops
/// with the input as a finding).
std::string runInput(Target target, const std::uint8_t* data, std::size_t size);

/// One run: the arguments and the files put into the sandbox (SAVETREE.DAT, SAVEVARS.DAT and
/// SPELLS.STD in the game directory "game", the pair file "pairs" in the working directory);
/// a file without a value is left out.
struct RunPlan {
  std::vector<std::string> arguments;
  std::optional<std::string> saveTree, saveVars, spells, pairFile;
};

struct CheckedRun {
  int status = 0;
  std::string out, err;
  std::string finding;  // empty when every check held
};

/// Runs the plan in a fresh sandbox and checks the outcome as the fuzz targets do: the
/// "-- Done." line goes with status 0 (or 1 for a refused player edit); the item count's chunks are
/// the records the file frames; a failed run or one that only reads leaves the slot files as they
/// were; an edit changes only what its option may change, with a backup of the file as it was; the
/// slot directory holds nothing else.
CheckedRun runChecked(RunPlan plan);

/// The sound slot files the targets put beside the fuzzed ones.
const std::string& soundSaveTree();
const std::string& soundSaveVars();
const std::string& soundSpells();

}  // namespace fuzzing
