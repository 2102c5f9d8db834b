// Runs several commands in turn, round after round, so that a change in the machine's load hits
// them alike; prints each one's median wall time and peak resident memory, and how the first
// command's time compares with every other's: the ratio of the medians, and the ratio within each
// round (its median and its worst round).
//
//   alternate_runs [--drop-page-cache] [--record FILE] ROUNDS COMMAND [-- COMMAND]...
//
// A COMMAND is a program and its arguments, or a pipeline of them joined by the argument "|"
// (quoted, so that no shell sees it): each stage's standard output feeds the next one's standard
// input, with no shell in between, so both sides of a comparison pay the same for the pipe. Its
// wall time runs from the start of the first stage to the end of the last; its peak resident
// memory is each stage's own, the largest over the rounds.
//
// Standard input of the first stage is /dev/null; standard output of the last is discarded.
// Every command is run once, untimed, before the rounds (so that programs and their libraries are
// in memory), and each round starts with the next command in turn, so none is always first.
//
// --drop-page-cache  before every timed run: sync, then drop the page cache (writes 3 to
//                    /proc/sys/vm/drop_caches; root only). There is no warm-up then: what it
//                    would load is dropped before the first round anyway.
// --record FILE      also writes the figures to FILE as tab-separated lines:
//                      command INDEX MEDIAN_S FASTEST_S SLOWEST_S PEAK_KIB_OF_LAST_STAGE
//                      ratio INDEX RATIO_OF_MEDIANS MEDIAN_ROUND_RATIO BEST_ROUND WORST_ROUND
//                    where a ratio is the first command's time over command INDEX's.
//
// Exits with status 1 when a command fails, 3 when the page cache cannot be dropped.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Stage {
  std::vector<char*> arguments;  // ends in nullptr, as posix_spawn wants
  long peak_resident_kib = 0;
};

struct Command {
  std::vector<Stage> stages;
  std::vector<double> seconds;  // one per round
};

struct Options {
  bool drop_page_cache = false;
  const char* record_path = nullptr;
  int rounds = 0;
  int first_command_argument = 0;
};

std::vector<Command> commands_from(int first, int argc, char** argv) {
  std::vector<Command> commands(1);
  commands.back().stages.emplace_back();
  for (int i = first; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--") {
      commands.emplace_back();
      commands.back().stages.emplace_back();
    } else if (argument == "|") {
      commands.back().stages.emplace_back();
    } else {
      commands.back().stages.back().arguments.push_back(argv[i]);
    }
  }
  for (Command& command : commands) {
    for (Stage& stage : command.stages) {
      stage.arguments.push_back(nullptr);
    }
  }
  return commands;
}

bool well_formed(const std::vector<Command>& commands) {
  return std::all_of(commands.begin(), commands.end(), [](const Command& command) {
    return std::all_of(command.stages.begin(), command.stages.end(),
                       [](const Stage& stage) { return stage.arguments.size() > 1; });
  });
}

std::string text_of(const Command& command) {
  std::string text;
  for (const Stage& stage : command.stages) {
    if (!text.empty()) {
      text += " |";
    }
    for (const char* argument : stage.arguments) {
      if (argument != nullptr) {
        text += text.empty() ? "" : " ";
        text += argument;
      }
    }
  }
  return text;
}

// The last component of the first program's path, to name a command in a ratio.
std::string short_name_of(const Command& command) {
  std::string name = command.stages.front().arguments.front();
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  if (command.stages.size() > 1) {
    std::string last = command.stages.back().arguments.front();
    if (const std::size_t slash = last.rfind('/'); slash != std::string::npos) {
      last.erase(0, slash + 1);
    }
    name += " | " + last;
  }
  return name;
}

bool drop_page_cache() {
  sync();
  const int descriptor = open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) {
    std::fprintf(stderr, "alternate_runs: cannot drop the page cache: %s\n", std::strerror(errno));
    return false;
  }
  const bool written = write(descriptor, "3\n", 2) == 2;
  const int error = errno;
  close(descriptor);
  if (!written) {
    std::fprintf(stderr, "alternate_runs: cannot drop the page cache: %s\n", std::strerror(error));
  }
  return written;
}

// Runs every stage of `command` at once, joined by pipes, and waits for all of them. Returns the
// wall time in seconds, or a negative number when a stage could not start or did not exit with
// status 0.
double run_once(Command& command) {
  const std::size_t count = command.stages.size();
  std::vector<pid_t> children;
  bool started = true;
  int previous_read_end = -1;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < count && started; ++i) {
    int pipe_ends[2] = {-1, -1};
    const bool last = i + 1 == count;
    if (!last && pipe2(pipe_ends, O_CLOEXEC) != 0) {
      started = false;
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (previous_read_end >= 0) {
      posix_spawn_file_actions_adddup2(&actions, previous_read_end, 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (last) {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    }
    pid_t child = 0;
    Stage& stage = command.stages[i];
    if (posix_spawnp(&child, stage.arguments[0], &actions, nullptr, stage.arguments.data(),
                     environ) == 0) {
      children.push_back(child);
    } else {
      started = false;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Only the children keep the pipe ends, so that each sees the end of its input.
    if (previous_read_end >= 0) {
      close(previous_read_end);
    }
    if (!last) {
      close(pipe_ends[1]);
    }
    previous_read_end = pipe_ends[0];
  }
  if (previous_read_end >= 0) {
    close(previous_read_end);
  }
  bool succeeded = started;
  for (std::size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    rusage usage{};
    if (wait4(children[i], &status, 0, &usage) != children[i]) {
      succeeded = false;
      continue;
    }
    Stage& stage = command.stages[i];
    stage.peak_resident_kib = std::max(stage.peak_resident_kib, usage.ru_maxrss);
    succeeded = succeeded && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return succeeded ? seconds : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool parse_options(int argc, char** argv, Options& options) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--drop-page-cache") {
      options.drop_page_cache = true;
    } else if (argument == "--record" && i + 1 < argc) {
      options.record_path = argv[++i];
    } else {
      break;
    }
  }
  if (i + 1 >= argc) {
    return false;
  }
  options.rounds = std::atoi(argv[i]);
  options.first_command_argument = i + 1;
  return options.rounds >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--drop-page-cache] [--record FILE] ROUNDS COMMAND [ARGUMENT...] "
                 "['|' COMMAND...] [-- COMMAND...]...\n",
                 argv[0]);
    return 2;
  }
  std::vector<Command> commands = commands_from(options.first_command_argument, argc, argv);
  if (!well_formed(commands)) {
    std::fprintf(stderr, "alternate_runs: an empty command or pipeline stage\n");
    return 2;
  }
  const std::size_t count = commands.size();
  const auto run = [&](Command& command) {
    if (options.drop_page_cache && !drop_page_cache()) {
      std::exit(3);
    }
    const double seconds = run_once(command);
    if (seconds < 0) {
      std::fprintf(stderr, "alternate_runs: %s failed\n", text_of(command).c_str());
      std::exit(1);
    }
    return seconds;
  };
  if (!options.drop_page_cache) {
    for (Command& command : commands) {
      run(command);
    }
  }
  for (int round = 0; round < options.rounds; ++round) {
    for (std::size_t i = 0; i < count; ++i) {
      Command& command = commands[(static_cast<std::size_t>(round) + i) % count];
      command.seconds.push_back(run(command));
    }
  }

  std::FILE* record = nullptr;
  if (options.record_path != nullptr) {
    record = std::fopen(options.record_path, "w");
    if (record == nullptr) {
      std::fprintf(stderr, "alternate_runs: cannot write %s: %s\n", options.record_path,
                   std::strerror(errno));
      return 2;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Command& command = commands[i];
    const auto [fastest, slowest] =
        std::minmax_element(command.seconds.begin(), command.seconds.end());
    std::string peaks;
    for (const Stage& stage : command.stages) {
      peaks += (peaks.empty() ? "" : " | ") + std::to_string(stage.peak_resident_kib);
    }
    std::printf("  %-64s median %9.2f ms (%.2f to %.2f)  peak resident %s KiB\n",
                text_of(command).c_str(), median(command.seconds) * 1e3, *fastest * 1e3,
                *slowest * 1e3, peaks.c_str());
    if (record != nullptr) {
      std::fprintf(record, "command\t%zu\t%.6f\t%.6f\t%.6f\t%ld\n", i, median(command.seconds),
                   *fastest, *slowest, command.stages.back().peak_resident_kib);
    }
  }
  const Command& first = commands.front();
  for (std::size_t i = 1; i < count; ++i) {
    std::vector<double> by_round;
    for (std::size_t round = 0; round < first.seconds.size(); ++round) {
      by_round.push_back(first.seconds[round] / commands[i].seconds[round]);
    }
    const auto [best, worst] = std::minmax_element(by_round.begin(), by_round.end());
    const double of_medians = median(first.seconds) / median(commands[i].seconds);
    std::printf("  ratio %s / %s: %.3f of the medians; round by round median %.3f (%.3f to %.3f)\n",
                short_name_of(first).c_str(), short_name_of(commands[i]).c_str(), of_medians,
                median(by_round), *best, *worst);
    if (record != nullptr) {
      std::fprintf(record, "ratio\t%zu\t%.6f\t%.6f\t%.6f\t%.6f\n", i, of_medians, median(by_round),
                   *best, *worst);
    }
  }
  if (record != nullptr) {
    std::fclose(record);
  }
  return 0;
}
