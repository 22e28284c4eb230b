#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// What names one file however it is reached (another spelling, a link): its device and inode,
/// or on Windows its volume serial number and file index.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && file == other.file;
  }
};

/// The identity of the file at path, links followed; nothing when there is no such file (or
/// it cannot be asked).
std::optional<FileIdentity> fileIdentity(const std::string& path);

}  // namespace platform
