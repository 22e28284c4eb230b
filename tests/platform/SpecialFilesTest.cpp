// A SAVETREE.DAT or SAVEVARS.DAT that is not a regular file (a FIFO, a device, a socket) is
// refused like a file that cannot be opened (status 3), at once: nothing waits for a writer,
// nothing reads a device without end.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

struct Kind {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;  // puts it at the path
  const char* error;                                       // its report after the path
};

void makeFifo(const std::filesystem::path& path) {
  ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)) << std::strerror(errno);
}

void makeSocket(const std::filesystem::path& path) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_LE(0, socket);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(0, ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ::close(socket);  // the socket file stays
}

std::function<void(const std::filesystem::path&)> linkTo(const char* device) {
  return [device](const std::filesystem::path& path) {
    std::filesystem::create_symlink(device, path);
  };
}

const Kind kKinds[] = {
    {"a FIFO", makeFifo, "(22) Invalid argument\n"},
    {"the null device", linkTo("/dev/null"), "(22) Invalid argument\n"},
    {"a device without end", linkTo("/dev/zero"), "(22) Invalid argument\n"},
    // The system itself refuses to open a socket.
    {"a socket", makeSocket, "(6) No such device or address\n"},
    // As before: a directory is refused with its own error.
    {"a directory",
     [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
     "(21) Is a directory\n"},
};

TEST(SpecialFilesTest, ASaveTreeThatIsNoRegularFileIsRefusedWithStatus3) {
  for (const Kind& kind : kKinds) {
    for (const char* option : {"-X", "-l", "-r"}) {
      SCOPED_TRACE(std::string(kind.name) + " " + option);
      TempDir temp;
      GameDirectory game(temp.path() / "game");
      std::filesystem::create_directories(game.slotDirectory(0));
      kind.make(game.saveTreePath(0));
      const FileSnapshot before = snapshotFiles(temp.path());
      const SkryResult result = runSkry({option, "0"}, game.skry(), temp.path());
      EXPECT_EQ(3, result.status);
      const std::string shown = game.saveTreePath(0).string();
      const bool edits = std::string(option) == "-r";
      EXPECT_EQ("-- Using slot 0 `" + shown + "' for input" +
                    (edits ? ".  Updating it in place" : "") + ".\n" +
                    (std::string(option) == "-X"
                         ? "-- Chunk legend:\n-- All base 16, except size, q # (base 10)\n"
                           "-- Offset    type (size)   parentID -> chunkID   [q #] type-name\n"
                         : ""),
                result.out);
      EXPECT_EQ(shown + kind.error, result.err);
      EXPECT_EQ(before, snapshotFiles(temp.path()));
    }
  }
}

// "-R" resets the summoned daedra in SAVEVARS.DAT: one that is no regular file fails as one
// that cannot be opened does, and the save tree stays as it was.
TEST(SpecialFilesTest, SaveVarsThatIsNoRegularFileIsRefusedWithStatus3) {
  SaveTree tree;
  tree.add(playerRecord("Aldric Vane"));
  TempDir reference;
  GameDirectory missing(reference.path() / "game");
  missing.writeSaveTree(0, tree);
  const SkryResult unopened = runSkry({"-R", "0"}, missing.skry(), reference.path());
  ASSERT_EQ(3, unopened.status);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    TempDir temp;
    GameDirectory game(temp.path() / "game");
    game.writeSaveTree(0, tree);
    kind.make(game.saveVarsPath(0));
    const FileSnapshot before = snapshotFiles(temp.path());
    const SkryResult result = runSkry({"-R", "0"}, game.skry(), temp.path());
    EXPECT_EQ(3, result.status);
    std::string out = unopened.out;
    const std::string old = reference.path().string();
    for (std::size_t at = out.find(old); at != std::string::npos; at = out.find(old, at)) {
      out.replace(at, old.size(), temp.path().string());
      at += temp.path().string().size();
    }
    EXPECT_EQ(out, result.out);
    EXPECT_EQ(game.saveVarsPath(0).string() + kind.error, result.err);
    EXPECT_EQ(before, snapshotFiles(temp.path()));
  }
}

}  // namespace

#endif
