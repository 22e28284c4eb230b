#include "cli/SlotContext.h"

SlotContext::SlotContext(const RunConfig& runConfig, const SaveSlot& saveSlot, std::ostream& output,
                         std::ostream& errorStream, std::vector<std::string> remaining)
    : config(runConfig),
      slot(saveSlot),
      out(output),
      errors(output, errorStream),
      remainingArguments(std::move(remaining)),
      saveTreeBackup(saveSlot.saveTreePath),
      saveVarsBackup(saveSlot.saveVarsPath),
      reader(*this, saveSlot.saveTreePath,
             runConfig.updateMode != 0 ? platform::BinaryFile::Mode::ReadWrite
                                       : platform::BinaryFile::Mode::Read),
      columns(output),
      factions(saveSlot.saveVarsPath, output, errors, saveVarsBackup) {}
