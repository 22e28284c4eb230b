/*
 * Looks variables up in the process's environment or in a fixed map; an unset one gives nullopt,
 * one set to nothing an empty string.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> ProcessEnvironment::get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> FixedEnvironment::get(const std::string& name) const {
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform
