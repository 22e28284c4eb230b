#pragma once
// The check of an output file that a dry run never opens for real.
#include <string>

#include "platform/Result.h"

namespace platform {

/// True when path could be opened for writing, created or emptied, as openTextOutput and
/// BinaryFile::Mode::Create open it; nothing is created, emptied or written. An existing file
/// is opened for writing and closed at once (a FIFO is not opened: a reader may come); for a
/// file that is not there, its directory must exist (and on POSIX let the process make a file
/// in it). Fails with the error that the open would fail with.
Result<void> couldOpenForWriting(const std::string& path);

}  // namespace platform
