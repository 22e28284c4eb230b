/*
 * Selects the environment code for the build's platform and serves fixed-set lookups, where an
 * absent name differs from an empty value.
 */
#include "platform/Environment.h"

#ifdef _WIN32
#include "platform/Windows/Environment.inc"
#else
#include "platform/Unix/Environment.inc"
#endif

namespace platform {

std::optional<std::string> FixedEnvironment::get(const std::string& name) const {
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform
