// A stand-in for an editing run of skry, so that the kill test can cut the write protocol
// at each of its system calls: "slot_edit_driver DIR" starts a session on the slot in DIR
// (lock, recovery) and then changes both files of it in one commit, SAVETREE.DAT in place
// (the byte in its middle counted up) and SAVEVARS.DAT rebuilt without its first half.
// "slot_edit_driver --undo NN DIR" puts both files of generation NN back instead, as skry's
// --undo does. "slot_edit_driver --read DIR" only starts a read-only session, which recovers
// the slot. Built with the fault hook: SKRY_FAULT makes a call of the protocol fail.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/ErrorReport.h"
#include "platform/FileSystem.h"
#include "store/Generations.h"
#include "store/SlotSession.h"
#include "store/SlotWrite.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  const bool readOnly = argc == 3 && mode == "--read";
  const bool undo = argc == 4 && mode == "--undo";
  if (argc != 2 && !readOnly && !undo) {
    std::cerr << "usage: slot_edit_driver [--read | --undo NN] DIR\n";
    return 2;
  }
  const std::string directory = argv[argc - 1];
  const std::vector<std::string> files{platform::joinPath(directory, "SAVETREE.DAT"),
                                       platform::joinPath(directory, "SAVEVARS.DAT")};
  const platform::ErrorReporter errors(std::cout, std::cerr);
  store::SlotSession session;
  if (!session.open(directory, files, !readOnly, directory, errors)) return 4;
  if (readOnly) return 0;
  store::SlotEdit edit(directory, files);
  if (undo) {
    const auto number = static_cast<unsigned>(std::stoul(argv[2]));
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!edit.file(i).copyOf(store::generationPath(files[i], number), errors)) return 4;
    }
    return edit.commit(errors) == store::SlotEdit::Outcome::Committed ? 0 : 4;
  }
  std::uint64_t treeSize = 0;
  std::uint64_t varsSize = 0;
  if (!edit.file(0).originalSize(treeSize, errors) ||
      !edit.file(1).originalSize(varsSize, errors)) {
    return 3;
  }
  std::ifstream tree(files[0], std::ios::binary);
  char middle = 0;
  if (!tree.seekg(static_cast<std::streamoff>(treeSize / 2)) || !tree.get(middle)) return 3;
  ++middle;
  if (!edit.file(0).writeAt(treeSize / 2, &middle, 1, errors) ||
      !edit.file(1).rebuild({{varsSize / 2, varsSize}}, errors)) {
    return 4;
  }
  return edit.commit(errors) ? 0 : 4;  // committed, or nothing to commit
}
