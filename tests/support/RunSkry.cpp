/*
 * Runs the skry binary as a child process with chosen arguments, environment, directory and
 * streams, and compares directory trees around such runs. A run builds its texts, opens pipes or
 * terminals, spawns or forks the child, drains both streams together and then reaps the child.
 * Snapshots map relative paths to contents, with the varying parts of the history file masked, so
 * that an expected history can be written in advance. On Windows the spawning code is left out,
 * while the short runSkry overload and the snapshot helpers remain.
 */
#include "support/RunSkry.h"

#include "support/PlatformText.h"

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifndef SKRY_PATH
#error "SKRY_PATH names the built skry binary"
#endif

namespace fixture {

// Windows has a runSkry of its own (RunSkryWindows.cpp).
#ifndef _WIN32
namespace {

// Variables of the test process that the child keeps, so that sanitizer builds behave alike.
constexpr const char* kPassedThrough[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
                                          "TMPDIR"};

// Ends the child by _exit, since exit would run the handlers and flush the stdio buffers that fork
// copied from the test process. The message goes to whatever descriptor 2 is at that moment: the
// test's own error stream until the child has redirected it.
[[noreturn]] void failChild(const char* what) {
  const std::string message = std::string("runSkry child: ") + what + " failed\n";
  ssize_t ignored = ::write(2, message.data(), message.size());
  (void)ignored;
  ::_exit(127);
}

void readInto(int fd, std::string& into, bool& open) {
  char block[65536];
  const ssize_t got = ::read(fd, block, sizeof block);
  if (got > 0) {
    into.append(block, static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // Reached at end of file or on a real error. The latter is also how a terminal ends: on Linux
    // its master fails with EIO once the other side is closed. EINTR and EAGAIN leave the stream
    // open for the next poll.
    open = false;
  }
}

// A pseudo-terminal that passes bytes as they are (no CR before each line feed): ends[0] is
// its master, ends[1] the terminal itself, both closed on exec.
void openTerminal(int (&ends)[2]) {
  termios mode{};
  if (::openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr) != 0 ||
      ::tcgetattr(ends[1], &mode) != 0) {
    throw std::system_error(errno, std::generic_category(), "openpty");
  }
  ::cfmakeraw(&mode);
  if (::tcsetattr(ends[1], TCSANOW, &mode) != 0) {
    throw std::system_error(errno, std::generic_category(), "tcsetattr");
  }
  // The copies that dup2 makes on descriptors 1 and 2 do not inherit this flag, so the started
  // program keeps those and loses the originals.
  for (const int end : ends) ::fcntl(end, F_SETFD, FD_CLOEXEC);
}

// A file size limit, another user and an alarm take calls that posix_spawn has no action for:
// those runs fork.
bool needsFork(const SkryInvocation& invocation) {
  // Presence decides, not value: a file size limit of 0 forks too.
  return invocation.fileSizeLimit || invocation.user || invocation.timeoutSeconds;
}

// The child of every other run, started without copying this process as fork does (posix_spawn
// shares the memory until the program starts), with the same descriptors and directory as the
// forked child gets. A failed action or program ends the child with status 127.
pid_t spawnChild(const SkryInvocation& invocation, const std::string& directory,
                 const std::string& outputFile, int out, int err, std::vector<char*>& argv,
                 std::vector<char*>& envp) {
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
  // The actions run in the order they are added. With the directory changed first, a relative
  // output file is resolved against the working directory, as in the forked child.
  if (!directory.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!invocation.outputFile) {
    ::posix_spawn_file_actions_adddup2(&actions, out, 1);
  } else if (invocation.outputReadOnly) {
    ::posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_RDONLY, 0);
  } else {
    ::posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  ::posix_spawn_file_actions_adddup2(&actions, invocation.combineStreams ? out : err, 2);
  // Closing comes last, so that the list may name 0, 1 or 2 after they have been set up.
  for (const int descriptor : invocation.closedDescriptors) {
    ::posix_spawn_file_actions_addclose(&actions, descriptor);
  }
  pid_t child = -1;
  // Failure comes back as the return value, not through errno. argv[0] is taken as a path; PATH is
  // not searched.
  const int failed = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed == 0) return child;
  // What the forked child does when its set-up or execve fails.
  child = ::fork();
  if (child == 0) {
    ::dup2(err, 2);
    failChild("posix_spawn");
  }
  return child;
}

}  // namespace

SkryResult runSkry(const SkryInvocation& invocation) {
  // SKRY_TEST_PROGRAM puts another build of the same program in place of SKRY_PATH: the
  // node build's wrapper (.ci/web runs the end-to-end cases through it).
  const char* replacement = std::getenv("SKRY_TEST_PROGRAM");
  // The invocation's own program comes first, then SKRY_TEST_PROGRAM, then SKRY_PATH. The text
  // chosen is both the file to execute and the child's argv[0].
  std::vector<std::string> argumentTexts{!invocation.program.empty() ? invocation.program.string()
                                         : replacement != nullptr    ? std::string(replacement)
                                                                     : std::string(SKRY_PATH)};
  argumentTexts.insert(argumentTexts.end(), invocation.arguments.begin(),
                       invocation.arguments.end());
  // The child's environment starts empty: it gets the passed-through variables that are set here,
  // SKRY if given, and the invocation's own variables. Nothing else of the test process's
  // environment reaches it.
  std::vector<std::string> environmentTexts;
  for (const char* name : kPassedThrough) {
    if (invocation.environment.count(name) != 0) continue;  // the invocation's own value
    if (const char* value = std::getenv(name))
      environmentTexts.push_back(std::string(name) + "=" + value);
  }
  if (invocation.skry) environmentTexts.push_back("SKRY=" + *invocation.skry);
  for (const auto& [name, value] : invocation.environment) {
    environmentTexts.push_back(name + "=" + value);
  }
  // The pointers lead into the strings of the two vectors, so they are gathered only when both are
  // complete: a later push_back could move the strings and leave them dangling. Both arrays need
  // the closing null. They are built before the fork, so the child has no such work left.
  std::vector<char*> argv, envp;
  for (std::string& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (std::string& text : environmentTexts) envp.push_back(text.data());
  envp.push_back(nullptr);
  const std::string directory = invocation.workingDirectory.string();
  const std::string outputFile = invocation.outputFile ? invocation.outputFile->string() : "";

  // [0] is the end this process reads, [1] the child's.
  int outPipe[2], errPipe[2];
  // Each stream has a terminal of its own, so that output and errors can still be told apart.
  if (invocation.terminal) {
    openTerminal(outPipe);
    openTerminal(errPipe);
  } else if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  // spawnChild does not return 0: the child it forks itself ends in failChild. The block for child
  // == 0 therefore runs only after the fork made here.
  const pid_t child = needsFork(invocation) ? ::fork()
                                            : spawnChild(invocation, directory, outputFile,
                                                         outPipe[1], errPipe[1], argv, envp);
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) failChild("chdir");
    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, 0) < 0) failChild("stdin");
    if (invocation.outputFile) {
      const int output = invocation.outputReadOnly
                             ? ::open(outputFile.c_str(), O_RDONLY)
                             : ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (output < 0 || ::dup2(output, 1) < 0) failChild("stdout file");
    } else if (::dup2(outPipe[1], 1) < 0) {
      failChild("stdout");
    }
    if (::dup2(invocation.combineStreams ? outPipe[1] : errPipe[1], 2) < 0) failChild("stderr");
    for (const int descriptor : invocation.closedDescriptors) ::close(descriptor);
    if (invocation.fileSizeLimit) {
      // An ignored signal stays ignored across execve.
      if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) failChild("signal");
      rlimit limit{};
      if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) failChild("getrlimit");
      // Only the soft limit changes; the hard one stays, and a value above it makes setrlimit
      // fail. With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
      // program. The limit concerns files, so the output pipes are unaffected.
      limit.rlim_cur = static_cast<rlim_t>(*invocation.fileSizeLimit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) failChild("setrlimit");
    }
    if (invocation.user) {
      const auto id = static_cast<uid_t>(*invocation.user);
      // The order matters: after setuid the process may no longer change its groups. The test
      // process needs the privilege for these calls, and the group gets the same number as the
      // user. The directory and output file were opened earlier, with the old rights, but execve
      // runs with the new ones.
      if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(id)) != 0 ||
          ::setuid(id) != 0) {
        failChild("setuid");
      }
    }
    // A pending alarm stays set across execve.
    if (invocation.timeoutSeconds) ::alarm(*invocation.timeoutSeconds);
    ::execve(argv[0], argv.data(), envp.data());
    // execve returns only when it fails.
    failChild("execve");
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);

  SkryResult result;
  bool outOpen = true, errOpen = true;
  // Both streams are read as data arrives: draining one to its end first could hang, with the
  // child blocked on the other's full pipe. End of file can come only because this process closed
  // its own copies of the child's ends above.
  while (outOpen || errOpen) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    // poll skips a negative descriptor and reports no events for it.
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event leads to a read, not just POLLIN: a closed pipe may report POLLHUP alone, and it
    // is the read that then marks the stream as closed.
    if (fds[0].revents != 0) readInto(outPipe[0], result.out, outOpen);
    if (fds[1].revents != 0) readInto(errPipe[0], result.err, errOpen);
  }
  ::close(outPipe[0]);
  ::close(errPipe[0]);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  // A program killed by the alarm shows up as a signal, not a status. Status 127 may come from
  // failChild, in which case the error stream usually names the step.
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

#endif

SkryResult runSkry(const std::vector<std::string>& arguments,
                   const std::optional<std::string>& skry,
                   const std::filesystem::path& workingDirectory) {
  SkryInvocation invocation;
  invocation.arguments = arguments;
  invocation.skry = skry;
  invocation.workingDirectory = workingDirectory;
  return runSkry(invocation);
}

namespace {

// A slot's history as a test can expect it: each file identity ("SIZE SECONDS NANOSECONDS
// INODE") keeps its size and each time of a generation reads "*", since the run's clock and
// the disk's inodes make the rest. Any other text is kept as it is.
std::string comparableHistory(const std::string& text) {
  // With two files, "files 120 5 6 7 -" becomes "files 120 * -", and "gen 01 120 5 6 7 - 99 skry
  // -i 0" becomes "gen 01 120 * - * skry -i 0".
  const std::string header = "skry history 1\n";
  if (text.compare(0, header.size(), header) != 0) return text;
  std::istringstream lines(text);
  std::string line;
  std::string result;
  std::size_t files = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    std::string out = keyword;
    // Copies up to count identities, or all to the end of the line when count is 0, and returns
    // how many it saw. A "-" is a whole identity in one word; any other has three more words after
    // its size, which are swallowed here.
    auto identities = [&](std::size_t count) {
      std::size_t seen = 0;
      std::string word;
      while ((count == 0 || seen < count) && words >> word) {
        ++seen;
        out += " " + word;
        if (word == "-") continue;
        std::string rest;
        for (int i = 0; i < 3; ++i) words >> rest;
        out += " *";
      }
      return seen;
    };
    if (keyword == "files") {
      // The number of identities in a gen line is known only from this line, so a gen line that
      // comes before it is kept unchanged.
      files = identities(0);
    } else if (keyword == "gen" && files != 0) {
      std::string number;
      std::string time;
      words >> number;
      out += " " + number;
      identities(files);
      words >> time;
      std::string command;
      // The rest of the line keeps its leading space and inner spacing, so the command is compared
      // exactly.
      std::getline(words, command);
      out += " *" + command;
    } else {
      out = line;
    }
    result += out + "\n";
  }
  return result;
}

}  // namespace

FileSnapshot snapshotFiles(const std::filesystem::path& root) {
  FileSnapshot snapshot;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::string relative =
        snapshotKey(it->path().lexically_relative(root).generic_u8string());
    // is_directory follows links, hence the second test: a link to a directory is recorded as not
    // a regular file. A link to a regular file is recorded with its target's bytes. The "/" keeps
    // a directory's key apart from that of a file with the same name.
    if (it->is_directory() && !it->is_symlink()) {
      snapshot[relative + "/"] = "";
    } else if (it->is_regular_file()) {
      std::ifstream file(it->path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (it->path().filename() == "SKRY.HIS") bytes = comparableHistory(bytes);
      snapshot[relative] = std::move(bytes);
    } else {
      // Such an entry is not opened, since reading a FIFO could block the test.
      snapshot[relative] = "<not a regular file>";
    }
  }
  return snapshot;
}

// Walks both snapshots side by side, relying on their ascending key order. From {a=1, b=2} to
// {b=3, c=4} it gives a (gone), b (changed) and c (new), each name once and in order.
std::vector<std::string> changedFiles(const FileSnapshot& before, const FileSnapshot& after) {
  std::vector<std::string> changed;
  auto a = before.begin();
  auto b = after.begin();
  while (a != before.end() || b != after.end()) {
    if (b == after.end() || (a != before.end() && a->first < b->first)) {
      changed.push_back(a++->first);
    } else if (a == before.end() || b->first < a->first) {
      changed.push_back(b++->first);
    } else {
      if (a->second != b->second) changed.push_back(a->first);
      ++a;
      ++b;
    }
  }
  return changed;
}

}  // namespace fixture

namespace fixture {

// Call it once expected holds the slot files as edited and their B01 backups, because the sizes
// are taken from there. The text has the masked form that comparableHistory produces: a tree of
// 120 bytes without faction data gives "files 120 * -".
void addFirstEditHistory(FileSnapshot& expected,
                         const std::function<std::string(const std::string&)>& key,
                         const std::string& command) {
  auto identity = [&](const std::string& name) {
    // find, unlike [], adds no empty entry for a file that is missing.
    const auto found = expected.find(key(name));
    return found == expected.end() ? std::string("-") : std::to_string(found->second.size()) + " *";
  };
  expected[key("SKRY.HIS")] = "skry history 1\nfiles " + identity("SAVETREE.DAT") + " " +
                              identity("SAVEVARS.DAT") + "\ngen 01 " + identity("SAVETREE.B01") +
                              " " + identity("SAVEVARS.B01") + " * " + command +
                              "\nchain 01\nat -\nend\n";
}

}  // namespace fixture
