#pragma once
// The slot's history (store/SlotHistory.h) as the commands keep it: what an edit, an undo and
// a redo record in it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ErrorReport.h"
#include "store/SlotHistory.h"
#include "store/SlotWrite.h"

namespace cli {

/// The command line as typed, "skry" and the arguments, each separated by one space; an
/// argument that is empty or holds a space is put in double quotes. Control characters show
/// as "?", so that it stays one line.
std::string commandText(const std::vector<std::string>& arguments);

/// Reads the slot's history; one line on the error stream when there is one that is not
/// trusted (it is then left out, and the commit writes it anew).
store::SlotHistory::State readHistory(store::SlotHistory& history, const std::string& directory,
                                      const std::vector<std::string>& slotFiles,
                                      const platform::ErrorReporter& errors);

/// How an edit moves the slot in the history's chain.
struct HistoryStep {
  /// The state of the chain that the edit puts back (nothing: a new edit, which ends the redo
  /// chain); the slot is at it after the commit.
  std::optional<std::size_t> to;
  /// The chain is cut after this many states first, and the generation the commit makes is
  /// added to it (the state the slot held, kept).
  std::optional<std::size_t> keepAfter;
};

/// Has edit record itself in history when it commits: the generation it makes with command,
/// the chain moved by step, the slot files as the commit leaves them. made gets the number of
/// the generation (0 when none).
void recordEdit(store::SlotEdit& edit, store::SlotHistory& history,
                const std::vector<std::string>& slotFiles, const std::string& command,
                HistoryStep step, bool keepsGeneration, unsigned* made = nullptr);

}  // namespace cli
