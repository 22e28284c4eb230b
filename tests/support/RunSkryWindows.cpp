// runSkry for Windows (and Wine): CreateProcessW with the child's standard output and error
// stream in temporary files, which are read once it has ended. Arguments, the environment and
// paths are UTF-8 here and reach the child in UTF-16, as a console's command line does. The
// POSIX version is in RunSkry.cpp.
#ifdef _WIN32
#include "platform/WindowsHeaders.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "platform/Win32Path.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"

#ifndef SKRY_PATH
#error "SKRY_PATH names the built skry binary"
#endif

namespace fixture {

namespace {

// Variables of the test process that the child keeps: where temporary files go, and where
// Windows itself lives.
constexpr const char* kPassedThrough[] = {"SYSTEMROOT", "WINDIR", "TEMP", "TMP"};

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("runSkry: " + what + " failed (Win32 error " +
                           std::to_string(GetLastError()) + ")");
}

// One argument as the C runtime's command-line parser reads it back.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  std::string text = "\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == '\\') {
      ++backslashes;
      ++i;
    }
    if (i == argument.size()) {
      text.append(backslashes * 2, '\\');
      break;
    }
    if (argument[i] == '"') {
      text.append(backslashes * 2 + 1, '\\');
    } else {
      text.append(backslashes, '\\');
    }
    text += argument[i];
  }
  return text + "\"";
}

// A handle that the child inherits, closed with the object.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

SECURITY_ATTRIBUTES inherited() {
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  return attributes;
}

// An empty temporary file that goes away when its last handle is closed.
HANDLE temporaryFile() {
  wchar_t directory[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, directory) == 0) fail("GetTempPath");
  if (GetTempFileNameW(directory, L"skr", 0, name) == 0) fail("GetTempFileName");
  SECURITY_ATTRIBUTES attributes = inherited();
  const HANDLE file = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      &attributes, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("CreateFile " + platform::utf8Of(name));
  return file;
}

std::string readBack(HANDLE file) {
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    fail("SetFilePointer");
  }
  std::string bytes;
  char block[65536];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  return bytes;
}

// The environment block in UTF-16: NAME=value entries sorted by name without regard to case,
// each ended by a zero, and one more zero at the end.
std::wstring environmentBlock(const SkryInvocation& invocation) {
  std::vector<std::wstring> entries;
  for (const char* name : kPassedThrough) {
    if (const wchar_t* value = _wgetenv(platform::wideOf(name).c_str())) {
      entries.push_back(platform::wideOf(name) + L"=" + value);
    }
  }
  if (invocation.skry) entries.push_back(platform::wideOf("SKRY=" + *invocation.skry));
  for (const auto& [name, value] : invocation.environment) {
    entries.push_back(platform::wideOf(name + "=" + value));
  }
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
           CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  block += L'\0';
  if (entries.empty()) block += L'\0';
  return block;
}

}  // namespace

SkryResult runSkry(const SkryInvocation& invocation) {
  const std::wstring program =
      invocation.program.empty() ? platform::wideOf(SKRY_PATH) : invocation.program.wstring();
  std::string commandLine = quoted(platform::utf8Of(program));
  for (const std::string& argument : invocation.arguments) commandLine += " " + quoted(argument);
  std::wstring wideCommandLine = platform::wideOf(commandLine);
  std::wstring environment = environmentBlock(invocation);
  const std::wstring directory = invocation.workingDirectory.wstring();

  SECURITY_ATTRIBUTES attributes = inherited();
  const Handle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &attributes, OPEN_EXISTING, 0, nullptr));
  if (input.get() == INVALID_HANDLE_VALUE) fail("opening NUL");
  const Handle output(invocation.outputFile
                          ? CreateFileW(invocation.outputFile->wstring().c_str(),
                                        invocation.outputReadOnly ? GENERIC_READ : GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                                        invocation.outputReadOnly ? OPEN_EXISTING : CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr)
                          : temporaryFile());
  if (output.get() == INVALID_HANDLE_VALUE) fail("opening the output file");
  const Handle errors(invocation.combineStreams ? INVALID_HANDLE_VALUE : temporaryFile());

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = output.get();
  startup.hStdError = invocation.combineStreams ? output.get() : errors.get();
  HANDLE* const standard[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
  for (const int descriptor : invocation.closedDescriptors) {
    *standard[descriptor] = INVALID_HANDLE_VALUE;
  }
  PROCESS_INFORMATION process{};
  // Wine now and then refuses a start with ERROR_INTERNAL_ERROR while many processes come and
  // go; such a start is tried again (nothing has run yet, the output files are still empty).
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(program.c_str(), wideCommandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, environment.data(),
                       directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
      break;
    }
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 10) {
      fail("CreateProcess " + platform::utf8Of(program));
    }
    Sleep(20 * attempt);
  }
  CloseHandle(process.hThread);
  const Handle child(process.hProcess);
  WaitForSingleObject(child.get(), INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(child.get(), &code)) fail("GetExitCodeProcess");

  SkryResult result;
  // Exception codes (0xC0000005 an access violation) stand for the signals of POSIX.
  if ((code & 0xC0000000u) == 0xC0000000u) {
    result.signal = code == 0xC0000005u || code == 0xC00000FDu ? SIGSEGV : SIGABRT;
  } else {
    result.status = static_cast<int>(code);
  }
  if (!invocation.outputFile) result.out = fromPlatformText(readBack(output.get()));
  if (!invocation.combineStreams) result.err = fromPlatformText(readBack(errors.get()));
  return result;
}

}  // namespace fixture

#endif
