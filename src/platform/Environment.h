#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// The environment variables a run may read. The process's own (in UTF-8 on every platform),
/// or a fixed set for runs made in-process (tests, fuzzing).
class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
};

class FixedEnvironment : public Environment {
 public:
  explicit FixedEnvironment(std::map<std::string, std::string> values)
      : values_(std::move(values)) {}
  std::optional<std::string> get(const std::string& name) const override;

 private:
  std::map<std::string, std::string> values_;
};

/// The program's arguments after its name, in UTF-8, from the arguments of main (wmain on
/// Windows, where they come in UTF-16). Throws std::bad_alloc.
#ifdef _WIN32
std::vector<std::string> programArguments(int argc, wchar_t** argv);
#else
std::vector<std::string> programArguments(int argc, char** argv);
#endif

}  // namespace platform
