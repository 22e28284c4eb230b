// Times one run of a command, or of a short sequence of commands, for bench/run.sh, and prints
// the wall-clock seconds it took. The arguments are all prepared before the clock starts, so
// that a command with tens of thousands of arguments is timed without the shell's own cost of
// building them.
//
// usage: bench_time [--args FILE] [--out FILE] command [arguments...] [--then command ...]
//
//   --args FILE  appends the lines of FILE to the first command's arguments
//   --out FILE   standard output of the commands (default /dev/null)
//   --then       starts the next command of the sequence; the sequence stops at a failure
//
// The exit status is that of the first command that fails, or 0. This is a Linux (POSIX)
// measurement tool, like the script that uses it; skry itself does not depend on it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

int runCommand(std::vector<std::string>& words, int outFd) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    std::cerr << "bench_time: cannot run " << words[0] << '\n';
    return 127;
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0) return 127;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::string argsFile;
  std::string outFile = "/dev/null";
  int i = 1;
  for (; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--args") {
      argsFile = argv[i + 1];
    } else if (flag == "--out") {
      outFile = argv[i + 1];
    } else {
      break;
    }
  }
  std::vector<std::vector<std::string>> commands(1);
  for (; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--then") {
      commands.emplace_back();
    } else {
      commands.back().push_back(word);
    }
  }
  for (const auto& command : commands) {
    if (command.empty()) {
      std::cerr << "usage: bench_time [--args FILE] [--out FILE] command [arguments...] "
                   "[--then command ...]\n";
      return 2;
    }
  }
  if (!argsFile.empty()) {
    std::ifstream in(argsFile);
    for (std::string line; std::getline(in, line);) commands.front().push_back(line);
  }
  const int outFd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (outFd < 0) {
    std::perror(outFile.c_str());
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (auto& command : commands) {
    status = runCommand(command, outFd);
    if (status != 0) break;
  }
  const auto end = std::chrono::steady_clock::now();
  close(outFd);
  std::printf("%.6f\n", std::chrono::duration<double>(end - start).count());
  return status;
}
