#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/BackupFile.h"
#include "platform/ErrorReport.h"

namespace platform {

class BinaryFile;

/// The one seam that every write of a run to a slot file passes: it begins the edit before the
/// first write, checks each write and puts the file back when the edit fails. Failures are
/// reported here, naming the file (or its backup) and the system's error.
class FileEdit {
 public:
  virtual ~FileEdit() = default;

  virtual const std::string& path() const = 0;
  /// Begins editing the file in place; later calls do nothing. False (reported) when the edit
  /// cannot begin; nothing has been written then.
  [[nodiscard]] virtual bool begin() = 0;
  /// Begins an edit that replaces the whole content by renaming a new file over this one.
  [[nodiscard]] virtual bool beginReplace() = 0;
  /// Writes count bytes at offset of file, which is open on path(), beginning the edit first.
  /// A failed write is reported, file closed and the edit abandoned; the result is then false.
  [[nodiscard]] virtual bool writeAt(BinaryFile& file, std::uint64_t offset, const void* bytes,
                                     std::size_t count) = 0;
  /// The new file at newPath takes the file's name in one step, after beginReplace. False with
  /// errno set when it cannot; nothing is reported, so that the caller cleans up first.
  [[nodiscard]] virtual bool replaceWith(const std::string& newPath) = 0;
  /// Ends the edit by closing file. A failure is reported and the edit abandoned.
  [[nodiscard]] virtual bool commit(BinaryFile& file) = 0;
  /// After a failure: the file as it was before the run's first write, and the user told so.
  /// Nothing to do before the edit began.
  virtual void abandon() = 0;
};

/// The edit as a backup beside the file: the file as it was is kept as its backup (see
/// BackupFile) before the first write, and copied back when the edit is abandoned.
class BackupEdit final : public FileEdit {
 public:
  BackupEdit(std::string path, const ErrorReporter& errors)
      : backup_(std::move(path)), errors_(errors) {}

  const std::string& path() const override { return backup_.path(); }
  bool begin() override { return backup_.ensure(errors_); }
  bool beginReplace() override { return backup_.ensureBeforeReplace(errors_); }
  bool writeAt(BinaryFile& file, std::uint64_t offset, const void* bytes,
               std::size_t count) override;
  bool replaceWith(const std::string& newPath) override;
  bool commit(BinaryFile& file) override;
  void abandon() override { backup_.restore(errors_); }

  const BackupFile& backup() const { return backup_; }

 private:
  BackupFile backup_;
  const ErrorReporter& errors_;
};

}  // namespace platform
