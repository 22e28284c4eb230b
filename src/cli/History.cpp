/*
 * Turns a command line into one line of text, reads a slot's history with a warning if it is
 * untrusted, and hooks the history's update into an edit. The update is a callback given to the
 * edit, so the history changes and its new text is produced only when the callback runs.
 */
#include "cli/History.h"

#include <algorithm>
#include <ctime>

#include "platform/Paths.h"
#include "store/SlotNames.h"

namespace cli {

std::string commandText(const std::vector<std::string>& arguments) {
  std::string text = "skry";
  for (const std::string& argument : arguments) {
    const bool quoted = argument.empty() || argument.find(' ') != std::string::npos;
    text += quoted ? " \"" : " ";
    for (const char c : argument) {
      // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and turn
      // into "?".
      text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    if (quoted) text += '"';
  }
  return text;
}

store::SlotHistory::State readHistory(store::SlotHistory& history, const std::string& directory,
                                      const std::vector<std::string>& slotFiles,
                                      const platform::ErrorReporter& errors) {
  const store::SlotHistory::State state = history.read(directory, slotFiles);
  if (state == store::SlotHistory::State::Untrusted) {
    errors.writeLine(directory + ": " + store::kHistoryFileName +
                     " is no history of this slot's edits; it is left out, and the next edit "
                     "writes it anew.");
  }
  return state;
}

void recordEdit(store::SlotEdit& edit, store::SlotHistory& history,
                const std::vector<std::string>& slotFiles, const std::string& command,
                HistoryStep step, bool keepsGeneration, unsigned* made) {
  edit.recordHistory(
      [&history, slotFiles, command, step, made](unsigned generation,
                                                 const std::vector<platform::FileStatus>& after) {
        if (made != nullptr) *made = generation;
        std::vector<std::size_t>& chain = history.chain();
        if (generation != 0) {
          history.addGeneration(generation, slotFiles, command,
                                static_cast<std::int64_t>(std::time(nullptr)));
          const std::size_t index = history.indexOf(generation);
          if (step.keepAfter) {
            // The minimum keeps resize from growing the chain with filler entries.
            chain.resize(std::min(chain.size(), *step.keepAfter));
          } else if (!step.to && history.at()) {
            // A new edit after undos: the state it replaces takes the place of the one the slot
            // was at, and the states after it go.
            chain.resize(*history.at());
          }
          chain.push_back(index);
        }
        history.at() = step.to;
        history.files().resize(after.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
          // A file that is not a regular one gets a blank identity, which keeps the entries in
          // step with after.
          history.files()[i] =
              after[i].regular ? store::identityOf(after[i]) : store::FileIdentity{};
        }
        return history.text(slotFiles);
      },
      keepsGeneration, !keepsGeneration);
}

}  // namespace cli
