#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ErrorReport.h"
#include "store/FileEdit.h"
#include "store/SlotWrite.h"

namespace store {

using platform::BinaryFile;
using platform::ErrorReporter;

/// The edit of one slot file through the write protocol (SlotWrite.h): the file itself is
/// never written. Writes and replacements go into the new file of the slot's edit, which the
/// run commits with the slot's other file once every write is done (SlotEdit::commit). Before
/// that nothing has changed, so abandoning the edit only removes the new files.
class ProtocolEdit final : public FileEdit {
 public:
  ProtocolEdit(SlotEdit& slot, std::size_t index, const ErrorReporter& errors)
      : slot_(slot), file_(slot.file(index)), errors_(errors) {}

  const std::string& path() const override { return file_.slotFile(); }
  /// The file can be read: the edit can begin.
  bool begin() override;
  /// Writes into the new file; file (open on the slot file) is only read.
  bool writeAt(BinaryFile& file, std::uint64_t offset, const void* bytes,
               std::size_t count) override;
  bool writeReplacement(const Fill& fill) override;
  /// The replacement is committed with the slot.
  bool commitReplacement() override { return true; }
  void dropReplacement() override { file_.abandon(); }
  /// Closes file; the slot's commit follows when the run's writes are done.
  bool commit(BinaryFile& file) override;
  /// Drops the new files of the slot's edit: the files are as they were.
  void abandon() override { slot_.abandon(); }

 private:
  SlotEdit& slot_;
  StagedFile& file_;
  const ErrorReporter& errors_;
};

}  // namespace store
