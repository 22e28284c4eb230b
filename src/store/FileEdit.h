#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ErrorReport.h"

namespace platform {
class BinaryFile;
}  // namespace platform

namespace store {

using platform::BinaryFile;
using platform::ErrorReporter;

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
  /// Writes count bytes at offset of file, which is open on path(), beginning the edit first.
  /// A failed write is reported, file closed and the edit abandoned; the result is then false.
  [[nodiscard]] virtual bool writeAt(BinaryFile& file, std::uint64_t offset, const void* bytes,
                                     std::size_t count) = 0;

  /// What fill writes replaces the whole content: first as a new file beside this one, which
  /// fill gets open and empty and which is then flushed and synced. fill returns false with
  /// errno set on failure, naming the file that failed in failedName (the new file when left
  /// empty). A failure is reported and the new file removed; the file itself is untouched.
  using Fill = std::function<bool(BinaryFile& fresh, std::string& failedName)>;
  [[nodiscard]] virtual bool writeReplacement(const Fill& fill) = 0;
  /// The replacement takes the file's name in one step; the file as it was is kept first
  /// (begins the edit). The file must not be open. A failure is reported and the replacement
  /// dropped; the file is then as it was.
  [[nodiscard]] virtual bool commitReplacement() = 0;
  /// Removes a replacement that was written but is not to be committed.
  virtual void dropReplacement() = 0;
  /// Ends the edit by closing file. A failure is reported and the edit abandoned.
  [[nodiscard]] virtual bool commit(BinaryFile& file) = 0;
  /// After a failure: the file as it was before the run's first write, and the user told so.
  /// Nothing to do before the edit began.
  virtual void abandon() = 0;
};

}  // namespace store
