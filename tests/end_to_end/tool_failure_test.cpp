// The built tool where a run fails: the frame and status 101, reports that cannot be written,
// standard streams closed or open the wrong way, descriptor limits, a digest library that cannot
// start.
#include <fcntl.h>
#include <gcrypt.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "between_reads.h"
#include "pipe_waits.h"
#include "reference_sha1.h"
#include "tool_fixtures.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

TEST(EndToEnd, FailsWithTheFrameAndStatus101) {
  ScratchFolder folder;
  const std::string image_path = folder.write_file("image.bin", image().bytes);
  const std::string odd_path = folder.write_file("odd.bin", "abcde");
  const std::string zero_path = folder.write_file("zero.bin", std::string(2352, '\0'));
  const std::string empty_path = folder.write_file("empty.bin", "");

  struct Case {
    const char* what;
    Invocation invocation;
    std::string message_pattern;
  };
  const Case cases[] = {
      {"two arguments, both existing files",
       {.arguments = {tool_path(image_path), tool_path(image_path)},
        .standard_input = StandardInput::pipe,
        .input = image().bytes},
       "expected 0 or 1 files"},
      {"an option-like argument is a path", {.arguments = {"-h"}}, ERRORS.missing_file},
      {"missing file",
       {.arguments = {tool_path(folder.path() + "/missing.bin")}},
       ERRORS.missing_file},
      {"missing folder on the way",
       {.arguments = {tool_path(folder.path() + "/missing/x.bin")}},
       ERRORS.missing_folder},
      {"a folder as the path", {.arguments = {tool_path(folder.path())}}, ERRORS.folder_opened},
      {"a file's length not a multiple of 4",
       {.arguments = {tool_path(odd_path)}},
       "the input length is not a multiple of 4: 4 != 5"},
      {"a file of zero samples only", {.arguments = {tool_path(zero_path)}}, NO_DATA},
      {"an empty file", {.arguments = {tool_path(empty_path)}}, NO_DATA},
      {"standard input that cannot be read (a folder)",
       {.standard_input = StandardInput::file, .input_path = folder.path()},
       ERRORS.folder_read},
      {"empty standard input", {}, NO_DATA},
      {"a standard input of odd length",
       {.standard_input = StandardInput::pipe, .input = "abcdefg"},
       "the input length is not a multiple of 4: 4 != 7"},
  };
  std::map<std::string, std::string> places;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_tool(c.invocation);
    expect_failure(outcome, c.message_pattern);
    places[c.what] = failure_place(outcome);
  }
  // A folder is refused where it is opened, like a missing file, not where a read fails.
  EXPECT_EQ(places["a folder as the path"], places["missing file"]);
  EXPECT_NE(places["a folder as the path"],
            places["standard input that cannot be read (a folder)"]);
}

TEST(EndToEnd, AStandardStreamOpenTheWrongWayFailsTheRun) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine turns the EBADF of a Linux descriptor open the wrong way into an "
                    "invalid-handle error, which a Windows program must take for a missing "
                    "stream; only the Windows unit tests can hand it a handle without the access";
  }
  // Open, but not for what the tool does with it: a failure, not a missing stream.
  struct Case {
    const char* what;
    Invocation invocation;
    std::string message;
  };
  const Case cases[] = {
      {"standard input open for writing only",
       {.standard_input = StandardInput::write_only},
       READ_FAILURE + R"(error 9 (uncategorized): "Bad file descriptor")"},
      {"standard output open for reading only",
       {.standard_input = StandardInput::pipe,
        .input = image().bytes,
        .standard_output = StandardOutput::read_only},
       "failed printing to stdout: Bad file descriptor (os error 9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_failure(run_tool(c.invocation), c.message);
  }
}

TEST(EndToEnd, WaitsForRoomInAFullNonBlockingStandardError) {
  if (const std::optional<std::string> why = why_pipe_waits_cannot_be_seen()) {
    GTEST_SKIP() << *why;
  }
  // The diagnostic meets standard error full; the harness makes room only once the tool waits
  // for it. Dropped or cut, the diagnostic would not come back whole.
  expect_failure(run_tool({.standard_input = StandardInput::pipe,
                           .input = "abcdefg",
                           .standard_error = StandardError::full_nonblocking_pipe}),
                 "the input length is not a multiple of 4: 4 != 7");
}

TEST(EndToEnd, RefusedAccessIsReportedAsPermissionDenied) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine runs a prefix only for the user who owns it, so the tool cannot be "
                    "started as another user, and Windows access rights have no counterpart in "
                    "Wine's files";
  }
  if (::geteuid() == 0 && ::getpwnam("nobody") == nullptr) {
    GTEST_SKIP() << "running as root and there is no user 'nobody' to drop to";
  }
  // The user dropped to must reach both the file and the tool, wherever the project sits (a
  // home folder that others cannot enter, say): a copy of the tool sits beside the file.
  ScratchFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  for (std::filesystem::path above = std::filesystem::path(folder.path()).parent_path();
       above != above.parent_path(); above = above.parent_path()) {
    struct stat status {};
    if (::stat(above.c_str(), &status) == 0 && (status.st_mode & S_IXOTH) == 0) {
      GTEST_SKIP() << "the temporary folder lies in " << above
                   << ", which other users cannot enter, so the unprivileged user cannot reach "
                      "a file there (set TMPDIR to a folder they can reach)";
    }
  }
  const std::string tool = folder.path() + "/korvastel-hash";
  std::filesystem::copy_file(built_tool_path(), tool);
  const std::string path = folder.write_file("secret.bin", image().bytes);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  expect_failure(run_tool({.arguments = {path}, .as_unprivileged_user = true, .tool = tool}),
                 READ_FAILURE + R"(error 13 (permission denied): "Permission denied")");
}

TEST(EndToEnd, ReportWriteFailures) {
  struct Case {
    const char* what;
    StandardOutput output;
    std::string message;
  };
  const Case cases[] = {
      {"full device", StandardOutput::full_device, ERRORS.device_full},
      {"pipe whose reader has closed", StandardOutput::pipe_without_reader, ERRORS.reader_closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_failure(run_tool({.standard_input = StandardInput::pipe,
                             .input = image().bytes,
                             .standard_output = c.output}),
                   c.message);
  }
}

TEST(EndToEnd, FailedSecondLineKeepsTheDigestLine) {
  // A file-size limit on the output file. At the end of the 65-byte digest line the second
  // line's first write fails outright; inside the second line the system takes part of it, and
  // the refused rest must still fail the run rather than leave a cut line behind with status 0.
  const rlim_t limits[] = {65, 70};
  for (const rlim_t limit : limits) {
    SCOPED_TRACE(limit);
    const Outcome outcome = run_tool(
        {.standard_input = StandardInput::pipe, .input = image().bytes, .file_size_limit = limit});
    EXPECT_EQ(outcome.exit_status, 101);
    EXPECT_EQ(outcome.standard_output, image().expected_report.substr(0, limit));
    EXPECT_NE(outcome.standard_error.find(ERRORS.over_size_limit + ", at src/report/"),
              std::string::npos)
        << outcome.standard_error;
  }
}

TEST(EndToEnd, WithoutStandardOutputTheReportIsDroppedSilently) {
  const Outcome outcome = run_tool({.standard_input = StandardInput::pipe,
                                    .input = image().bytes,
                                    .standard_output = StandardOutput::closed});
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.standard_error, "");
}

TEST(EndToEnd, ClosedStandardStreamsStayClosed) {
  // The tool's own descriptors never take the number of a closed standard stream: a closed
  // output drops the report, a closed error drops the diagnostic without changing the status,
  // and a closed input beside a named file is never read. The input is never written to. (A
  // closed input without a named file: WithoutStandardInputTheInputIsEmpty.)
  const std::string& bytes = TINY_IMAGE;
  const std::string& report = TINY_IMAGE_REPORT;
  ScratchFolder folder;
  const std::string path = folder.write_file("tiny.img", bytes);
  struct Source {
    const char* what;
    bool named;
    StandardInput input;
  };
  const Source sources[] = {
      {"named file", true, StandardInput::empty_pipe},
      {"named file without standard input", true, StandardInput::closed},
      {"standard input", false, StandardInput::file},
  };
  for (const Source& source : sources) {
    for (const ClosedOutputs& closed : CLOSED_OUTPUTS) {
      SCOPED_TRACE(std::string(source.what) + ", closed: " + closed.what);
      Invocation invocation{
          .standard_input = source.input,
          .input_path = path,
          .standard_output = closed.output ? StandardOutput::closed : StandardOutput::captured,
          .standard_error = closed.error ? StandardError::closed : StandardError::captured};
      if (source.named) {
        invocation.arguments = {tool_path(path)};
      }
      const Outcome outcome = run_tool(invocation);
      EXPECT_EQ(outcome.exit_status, 0);
      EXPECT_EQ(outcome.standard_output,
                closed.output ? std::nullopt : std::optional<std::string>(report));
      EXPECT_EQ(outcome.standard_error, "");
      EXPECT_EQ(read_file(path), bytes);
    }
  }
}

TEST(EndToEnd, StartsItsDigestLibraryBeforeTheInputTakesTheLastDescriptor) {
  if (TOOL_IS_WINDOWS || TOOL_IS_EMULATED) {
    GTEST_SKIP() << "Wine and the emulator need descriptors of their own beyond such a limit";
  }
  // Descriptors 0 to 2 and one more: the named file takes the last one the tool may have.
  ScratchFolder folder;
  const std::string path = folder.write_file("image.bin", image().bytes);
  struct Case {
    const char* what;
    Invocation invocation;
  };
  const Case cases[] = {
      {"named file", {.arguments = {path}, .descriptor_limit = 4}},
      {"standard input",
       {.standard_input = StandardInput::file, .input_path = path, .descriptor_limit = 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_tool(c.invocation);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
    EXPECT_EQ(outcome.standard_output, image().expected_report);
  }
}

TEST(EndToEnd, UnderADescriptorLimitOfThreeOrLessTheInputIsReadOrTheLimitNamed) {
#ifdef KORVASTEL_SANITIZED
  GTEST_SKIP() << "AddressSanitizer needs descriptors of its own as the tool starts, beyond such "
                  "a limit (it fails or spins there before the tool's code runs)";
#endif
  if (TOOL_IS_WINDOWS || TOOL_IS_EMULATED) {
    GTEST_SKIP() << "Wine and the emulator need descriptors of their own beyond such a limit";
  }
  // No descriptor above the standard streams is allowed, so the named file lands on the lowest
  // closed stream and cannot be moved above them. On a closed standard input it is read there;
  // in a closed output's place it must fail with the limit, not take the stream's place.
  const std::string& bytes = TINY_IMAGE;
  const std::string& report = TINY_IMAGE_REPORT;
  ScratchFolder folder;
  const std::string path = folder.write_file("tiny.img", bytes);
  const std::string too_many = READ_FAILURE + R"(error 24 (uncategorized): "Too many open files")";
  struct Case {
    const char* what;
    rlim_t limit;
    StandardInput input;
    StandardOutput output;
    StandardError error;
    bool reported;  // false: the run fails with the limit
  };
  const Case cases[] = {
      {"limit 1, standard input closed", 1, StandardInput::closed, StandardOutput::captured,
       StandardError::captured, true},
      {"limit 3, standard input closed", 3, StandardInput::closed, StandardOutput::captured,
       StandardError::captured, true},
      {"limit 2, standard output closed", 2, StandardInput::empty_pipe, StandardOutput::closed,
       StandardError::captured, false},
      {"limit 3, standard error closed", 3, StandardInput::empty_pipe, StandardOutput::captured,
       StandardError::closed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_tool({.arguments = {path},
                                      .standard_input = c.input,
                                      .standard_output = c.output,
                                      .standard_error = c.error,
                                      .descriptor_limit = c.limit});
    if (c.reported) {
      EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
      EXPECT_EQ(outcome.standard_output, report);
      EXPECT_EQ(outcome.standard_error, "");
    } else if (c.error == StandardError::captured) {
      expect_failure(outcome, too_many);
    } else {
      EXPECT_EQ(outcome.exit_status, 101);
      EXPECT_EQ(outcome.standard_output, "");
    }
    EXPECT_EQ(read_file(path), bytes);
  }
}

TEST(EndToEnd, ADigestLibraryThatCannotStartFailsTheRun) {
  if (const std::optional<std::string> why = why_nothing_can_be_preloaded()) {
    GTEST_SKIP() << *why;
  }
#ifndef KORVASTEL_HASH_WINDOWS
  ScratchFolder folder;
  const std::string path = folder.write_file("image.bin", image().bytes);
  // The library's set-up ends the process itself on these; whatever it writes first, the run
  // must end with the tool's frame.
  const std::string stopped = "the SHA-1 library could not start: it stopped in its own set-up";
  // What opening the FIPS setting may meet; the library lets only a missing or forbidden file
  // pass. Every version the tool supports stops in its set-up on these, so they keep the catch
  // tested wherever the suite runs.
  const int unreadable_fips_setting[] = {ENFILE, EMFILE, EIO, EPERM, ENOMEM};
  enum class End {
    report,             // the image's report
    failure,            // the frame with `failure`, after whatever the library wrote
    report_or_stopped,  // either the report or the frame with `stopped`, never anything else
    killed_by_sigabrt,  // as at any other moment of the run
  };
  struct Case {
    std::string what;
    const char* library;
    std::string fips_setting;
    End end;
    std::string failure;
  };
  std::vector<Case> cases{
      {"an older library", KORVASTEL_REFUSING_GCRYPT_VERSION, "", End::failure,
       "the SHA-1 library could not start: it is older than version " GCRYPT_VERSION
       ", which the tool was built with"},
      // Some versions of the library test themselves in FIPS mode and stop without entropy,
      // others start: a stop must be the tool's own failure, a start the right report.
      {"FIPS mode on, no entropy", KORVASTEL_TROUBLED_LIBRARY_SET_UP, "on, no entropy",
       End::report_or_stopped, stopped},
      // The same set-up with entropy: the stand-in itself lets a sound library start.
      {"FIPS mode on", KORVASTEL_TROUBLED_LIBRARY_SET_UP, "on", End::report, ""},
      {"SHA-1 refused by the library", KORVASTEL_REFUSING_SHA1, "", End::failure,
       "the SHA-1 digest could not start: Invalid digest algorithm"},
      // Only the library's own abort is its failure; a signal another process sends in the
      // set-up is no failure of the library's.
      {"SIGABRT from another process in the set-up", KORVASTEL_TROUBLED_LIBRARY_SET_UP,
       "SIGABRT from outside", End::killed_by_sigabrt, ""},
  };
  for (const int error : unreadable_fips_setting) {
    cases.push_back({"FIPS setting unreadable: " + std::string(std::strerror(error)),
                     KORVASTEL_TROUBLED_LIBRARY_SET_UP, std::to_string(error), End::failure,
                     stopped});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto environment = preloading(c.library);
    environment.emplace_back("KORVASTEL_TEST_FIPS_SETTING", c.fips_setting);
#ifdef KORVASTEL_SANITIZED
    if (c.failure == stopped) {
      // What the library allocated in the set-up it gave up on is left for the process's end.
      for (auto& [name, value] : environment) {
        if (name == "ASAN_OPTIONS") {
          value += ":detect_leaks=0";
        }
      }
    }
#endif
    Outcome outcome = run_tool({.arguments = {path}, .environment = environment});
    if (c.end == End::killed_by_sigabrt) {
      EXPECT_EQ(outcome.signal, SIGABRT) << outcome.standard_error;
      continue;
    }
    if (c.end == End::report || (c.end == End::report_or_stopped && outcome.exit_status == 0)) {
      EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
      EXPECT_EQ(outcome.standard_output, image().expected_report);
      continue;
    }
    // The library's own words, if any, come before the frame, which is whole.
    const std::size_t frame = outcome.standard_error.find("korvastel-hash: thread 'main' failed: ");
    if (frame == std::string::npos) {
      ADD_FAILURE() << "no frame: " << outcome.standard_error;
      continue;
    }
    outcome.standard_error.erase(0, frame);
    expect_failure(outcome, c.failure);
  }
#endif
}

TEST(EndToEnd, AFailedReportWriteIsTriedOnceMoreAtExit) {
  if (const std::optional<std::string> why = why_nothing_can_be_preloaded()) {
    GTEST_SKIP() << *why;
  }
#ifndef KORVASTEL_HASH_WINDOWS
  // The digest line's write fails and fails the run; the line is still put out once as the tool
  // ends, and the second line, never reached, is not.
  const Outcome outcome =
      run_tool({.standard_input = StandardInput::pipe,
                .input = image().bytes,
                .environment = preloading(KORVASTEL_FAILING_FIRST_OUTPUT_WRITE)});
  EXPECT_EQ(outcome.exit_status, 101);
  const std::string& report = image().expected_report;
  EXPECT_EQ(outcome.standard_output, report.substr(0, report.find('\n') + 1));
  const std::string lead =
      "korvastel-hash: thread 'main' failed: failed printing to stdout: Input/output error (os "
      "error 5), at src/report/";
  EXPECT_TRUE(outcome.standard_error.starts_with(lead)) << outcome.standard_error;

  // On one pipe for both streams: the diagnostic comes whole first, then the line put out as
  // the tool ends.
  const Outcome shared =
      run_tool({.standard_input = StandardInput::pipe,
                .input = image().bytes,
                .standard_output = StandardOutput::shared_with_standard_error,
                .environment = preloading(KORVASTEL_FAILING_FIRST_OUTPUT_WRITE)});
  EXPECT_EQ(shared.exit_status, 101);
  EXPECT_EQ(shared.standard_error,
            outcome.standard_error + report.substr(0, report.find('\n') + 1));
#endif
}

TEST(EndToEnd, AFailedWaitOnAnEmptyNonBlockingPipeFailsTheRun) {
  if (const std::optional<std::string> why = why_nothing_can_be_preloaded()) {
    GTEST_SKIP() << *why;
  }
  if (const std::optional<std::string> why = why_pipe_waits_cannot_be_seen()) {
    GTEST_SKIP() << *why;
  }
#ifndef KORVASTEL_HASH_WINDOWS
  // The wait fails once; retried, the read would find the pipe empty again, and the tool would
  // either spin or wait again and report what came later as if nothing had failed.
  const Outcome outcome = run_tool({.standard_input = StandardInput::nonblocking_pipe,
                                    .input = image().bytes,
                                    .environment = preloading(KORVASTEL_FAILING_FIRST_POLL)});
  expect_failure(outcome, READ_FAILURE + R"(error 12 (out of memory): "Cannot allocate memory")");
#endif
}

}  // namespace
}  // namespace korvastel::testing
