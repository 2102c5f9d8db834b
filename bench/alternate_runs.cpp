// Runs several commands in turn, round after round, so that a change in the machine's load hits
// them alike; prints each one's median wall time and peak resident memory, and the first
// command's median as a ratio of every other's.
//
//   alternate_runs ROUNDS COMMAND [ARGUMENT...] [-- COMMAND [ARGUMENT...]]...
//
// Standard output of the commands is discarded. Exits with status 1 when a command fails.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::vector<char*> arguments;  // ends in nullptr, as posix_spawn wants
  std::vector<double> seconds;
  long peak_resident_kib = 0;
};

std::vector<Command> commands_from(int argc, char** argv) {
  std::vector<Command> commands(1);
  for (int i = 2; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--") {
      commands.emplace_back();
    } else {
      commands.back().arguments.push_back(argv[i]);
    }
  }
  for (Command& command : commands) {
    command.arguments.push_back(nullptr);
  }
  return commands;
}

// Runs one command to its end; false when it could not start or did not exit with status 0.
bool run_once(Command& command, const posix_spawn_file_actions_t& discard_output) {
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, command.arguments[0], &discard_output, nullptr, command.arguments.data(),
                   environ) != 0) {
    return false;
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    return false;
  }
  command.seconds.push_back(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  command.peak_resident_kib = std::max(command.peak_resident_kib, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 2 ? std::atoi(argv[1]) : 0;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: %s ROUNDS COMMAND [ARGUMENT...] [-- COMMAND...]...\n", argv[0]);
    return 2;
  }
  std::vector<Command> commands = commands_from(argc, argv);
  posix_spawn_file_actions_t discard_output;
  posix_spawn_file_actions_init(&discard_output);
  posix_spawn_file_actions_addopen(&discard_output, 1, "/dev/null", O_WRONLY, 0);
  for (int round = 0; round < rounds; ++round) {
    for (Command& command : commands) {
      if (!run_once(command, discard_output)) {
        std::fprintf(stderr, "alternate_runs: %s failed\n", command.arguments[0]);
        return 1;
      }
    }
  }
  const double first_median = median(commands.front().seconds);
  for (const Command& command : commands) {
    std::string line;
    for (const char* argument : command.arguments) {
      if (argument != nullptr) {
        line += line.empty() ? "" : " ";
        line += argument;
      }
    }
    const auto [fastest, slowest] =
        std::minmax_element(command.seconds.begin(), command.seconds.end());
    std::printf("  %-60s median %9.2f ms (%.2f to %.2f)  peak resident %8ld KiB\n", line.c_str(),
                median(command.seconds) * 1e3, *fastest * 1e3, *slowest * 1e3,
                command.peak_resident_kib);
  }
  for (std::size_t i = 1; i < commands.size(); ++i) {
    std::printf("  ratio %s / %s: %.3f\n", commands.front().arguments[0], commands[i].arguments[0],
                first_median / median(commands[i].seconds));
  }
  return 0;
}
