#pragma once
// Runs the built skry binary (SKRY_PATH) as its own process and captures what it did:
//
//   fixture::TempDir temp;
//   fixture::GameDirectory game(temp.path() / "game");
//   game.writeSaveTree(0, tree);
//   const fixture::FileSnapshot before = fixture::snapshotFiles(temp.path());
//   const fixture::SkryResult result = fixture::runSkry({"-X", "0"}, game.skry(), temp.path());
//   EXPECT_EQ(0, result.status);
//   EXPECT_EQ(expectedOutput, result.out);
//   EXPECT_EQ("", result.err);
//   EXPECT_EQ(before, fixture::snapshotFiles(temp.path()));   // nothing written
//
// The child gets a clean environment: SKRY when a value is given (unset otherwise), the
// sanitizers' option variables of the test process, and the extra variables asked for.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

/// What one run of the binary is given.
struct SkryInvocation {
  std::vector<std::string> arguments;              // without the program's name
  std::optional<std::string> skry;                 // the value of SKRY; unset when empty
  std::filesystem::path workingDirectory;          // the current directory of the run ("" = ours)
  std::map<std::string, std::string> environment;  // further variables; they win over ours
  /// Standard output goes to this file instead of being captured (for one, "/dev/full").
  std::optional<std::filesystem::path> outputFile;
  /// The outputFile, which exists, is opened for reading only: every write to standard
  /// output fails (EBADF on POSIX, access denied on Windows, which has no full device).
  bool outputReadOnly = false;
  /// Standard output and the error stream go to one pipe; all of it lands in out.
  bool combineStreams = false;
  /// Standard output and the error stream are each a pseudo-terminal of their own (one with
  /// combineStreams), in raw mode, so that out and err hold the bytes the terminal was given.
  /// POSIX only: Windows runs get pipes.
  bool terminal = false;
  /// The binary to run; SKRY_PATH when empty (SKRY_FAULTS_PATH is the build with the fault
  /// hook, armed through the SKRY_FAULT variable).
  std::filesystem::path program;
  /// Standard descriptors (0, 1, 2) the child starts without, as a shell's ">&-" and "2>&-"
  /// leave them. On Windows the child gets no handle for them.
  std::vector<int> closedDescriptors;
  /// The child's file-size limit in bytes, with SIGXFSZ ignored: a write past it fails with
  /// EFBIG instead of ending the process. POSIX only; Windows runs ignore it.
  std::optional<std::uint64_t> fileSizeLimit;
  /// The user ID (and group ID) that the child runs as, dropped to after fork: a test run by
  /// root sees what an ordinary player sees. POSIX only; Windows runs ignore it.
  std::optional<unsigned> user;
  /// Seconds after which the child is ended (SIGALRM), so that a run that hangs fails its test
  /// instead of blocking it: result.signal tells. POSIX only; Windows runs ignore it.
  std::optional<unsigned> timeoutSeconds;
};

/// What the run did.
struct SkryResult {
  int status = -1;  // the exit status, or -1 when the process did not exit normally
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string out;  // standard output (both streams with combineStreams)
  std::string err;  // the error stream
};

SkryResult runSkry(const SkryInvocation& invocation);

/// The common case: arguments, SKRY (std::nullopt for unset) and the working directory.
SkryResult runSkry(const std::vector<std::string>& arguments,
                   const std::optional<std::string>& skry,
                   const std::filesystem::path& workingDirectory);

/// Every regular file under a directory, by its path relative to it (with "/" between
/// components), with its bytes. Directories appear as their path followed by "/" and an empty
/// content, so that a created or removed empty directory shows as well. A slot's history
/// (SKRY.HIS) keeps its lines with its files' sizes and no times or inodes (see RunSkry.cpp).
using FileSnapshot = std::map<std::string, std::string>;
FileSnapshot snapshotFiles(const std::filesystem::path& root);

/// Adds to an expected snapshot the history that a slot's first edit writes (key gives the
/// snapshot key of a name in the slot directory): command made generation 01, the files that
/// expected holds as SAVETREE.B01 and SAVEVARS.B01, and left the slot files that it holds.
void addFirstEditHistory(FileSnapshot& expected,
                         const std::function<std::string(const std::string&)>& key,
                         const std::string& command);

/// The relative paths that differ between two snapshots (added, removed or changed), in order.
std::vector<std::string> changedFiles(const FileSnapshot& before, const FileSnapshot& after);

}  // namespace fixture
