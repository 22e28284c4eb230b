/*
 * Makes chosen file operations fail on demand in test builds; other builds keep only a lock wait
 * that returns its argument. Faults come from armFault or, once, from the environment, and faultAt
 * checks each call against them in arming order. The lists and flags are shared by the whole
 * process and last until cleared.
 */
#include "platform/FaultInjection.h"

#ifndef SKRY_FAULT_INJECTION

namespace platform {

std::chrono::milliseconds lockWait(std::chrono::milliseconds standard) {
  return standard;
}

}  // namespace platform

#else

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Paths.h"

namespace platform {

namespace {

// seen counts the matching calls so far. With nth 2 the first passes, the second fails and the
// third passes again.
struct Fault {
  FaultKind kind;
  std::string name;
  unsigned nth;
  unsigned seen;
  int error;
};

std::vector<Fault>& faults() {
  static std::vector<Fault> armed;
  return armed;
}

bool environmentRead = false;
bool recording = false;

std::vector<FaultCall>& calls() {
  static std::vector<FaultCall> recorded;
  return recorded;
}

// A view, not a copy: the hook allocates nothing unless it records, so that the tests that
// fail allocations see only those of the run.
std::string_view lastComponent(const std::string& path) {
  const std::size_t separator = lastPathSeparator(path);
  const std::string_view whole(path);
  return separator == std::string::npos ? whole : whole.substr(separator + 1);
}

// name as a fault names it: without regard to letter case, and "?" stands for any one
// character (the protocol's new files have names of their own: "SAVETREE.T??").
bool nameMatches(std::string_view pattern, std::string_view name) {
  if (pattern.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] != '?' && !sameIgnoringAsciiCase(pattern.substr(i, 1), name.substr(i, 1))) {
      return false;
    }
  }
  return true;
}

bool kindNamed(const std::string& word, FaultKind& kind) {
  static const struct {
    const char* word;
    FaultKind kind;
  } kKinds[] = {{"open", FaultKind::Open},   {"write", FaultKind::Write},
                {"flush", FaultKind::Flush}, {"sync", FaultKind::Sync},
                {"close", FaultKind::Close}, {"rename", FaultKind::Rename},
                {"link", FaultKind::Link},   {"unlink", FaultKind::Unlink}};
  for (const auto& entry : kKinds) {
    if (word == entry.word) {
      kind = entry.kind;
      return true;
    }
  }
  return false;
}

void readEnvironment() {
  // Set before the variable is looked at, so an unset one is not asked for again.
  environmentRead = true;
  const char* value = std::getenv("SKRY_FAULT");
  if (value == nullptr) return;
  const std::string text(value);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    start = end + 1;
    const std::size_t first = item.find(':');
    if (first == std::string::npos) continue;
    FaultKind kind;
    if (!kindNamed(item.substr(0, first), kind)) continue;
    const std::size_t second = item.find(':', first + 1);
    // In "write:SAVEVARS.DAT:2" the colons are at 5 and 18, so the name is the 12 characters from
    // 6; nth becomes 2 and the error stays ENOSPC.
    const std::string name = item.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    unsigned nth = 1;
    int error = ENOSPC;
    if (second != std::string::npos) {
      char* end = nullptr;
      nth = static_cast<unsigned>(std::strtoul(item.c_str() + second + 1, &end, 10));
      if (*end == ':') error = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    }
    armFault(kind, name, nth, error);
  }
}

}  // namespace

bool faultAt(FaultKind kind, const std::string& path, bool writing) {
  if (!environmentRead) readEnvironment();
  const std::string_view name = lastComponent(path);
  // Recorded before the faults are checked, so a call made to fail is listed too.
  if (recording) calls().push_back(FaultCall{kind, std::string(name), writing});
  for (Fault& fault : faults()) {
    if (fault.kind != kind || !nameMatches(fault.name, name)) continue;
    // The return keeps later faults from counting this call: with nth 1 and nth 2 armed in that
    // order on one file, calls 1 and 3 fail.
    if (++fault.seen == fault.nth) {
      errno = fault.error;
      return true;
    }
  }
  return false;
}

void armFault(FaultKind kind, const std::string& name, unsigned nth, int error) {
  faults().push_back(Fault{kind, name, nth, 0, error});
}

void disarmFaults() {
  faults().clear();
  // Counts the environment as read, so the next faultAt cannot arm SKRY_FAULT's faults after all.
  environmentRead = true;
}

void recordFaultCalls(bool on) {
  recording = on;
  // Switching off clears the list as well, so fetch the recorded calls first.
  calls().clear();
}

std::vector<FaultCall> recordedFaultCalls() {
  return calls();
}

std::chrono::milliseconds lockWait(std::chrono::milliseconds standard) {
  const char* value = std::getenv("SKRY_LOCK_WAIT");
  if (value == nullptr) return standard;
  // Text that does not start with a number gives 0, which is no wait.
  return std::chrono::milliseconds(std::strtoul(value, nullptr, 10));
}

namespace {

std::function<void(const std::string&)>& lockHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

}  // namespace

void lockOpened(const std::string& path) {
  if (lockHook()) lockHook()(path);
}

void onLockOpened(std::function<void(const std::string& path)> hook) {
  lockHook() = std::move(hook);
}

}  // namespace platform

#endif
