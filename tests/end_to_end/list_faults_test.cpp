// The collection program where a demanding user found it at fault: threads it may not start,
// entries of a folder it cannot look at, links that lead nowhere, devices among the images.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "list_images.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

// A folder `dumps` in `scratch` holding images 1 to 4, named 1.img to 4.img; returns the
// list make writes of it.
std::string four_images(const ScratchFolder& scratch) {
  // Unlike a plain mkdir, this accepts a folder that is already there, so a test may have made it
  // before.
  std::filesystem::create_directories(scratch.path() + "/dumps");
  std::string list = OPENING;
  // Lists are sorted by name as text, which agrees with counting only for single digits: with ten
  // images, 10.img would come before 2.img and this loop would build the wrong list.
  for (unsigned number = 1; number <= 4; ++number) {
    const std::string name = std::to_string(number) + ".img";
    scratch.write_file("dumps/" + name, image_bytes(number));
    list += image_line(number, "dumps/" + name);
  }
  return list + closing(4);
}

// Why a case that runs the program as another user cannot be set up here, or nothing.
std::optional<std::string> why_no_other_user() {
  if (TOOL_IS_WINDOWS) {
    return "Wine runs a prefix only for the user who owns it, so the program cannot be run as "
           "another user";
  }
  // Root passes over permission bits, so a root run needs a user to drop to; any other user is
  // already bound by them.
  if (::geteuid() == 0 && ::getpwnam("nobody") == nullptr) {
    return "running as root and there is no user 'nobody' to drop to";
  }
  return std::nullopt;
}

// The collection program copied into `scratch`, where another user may run it.
std::string program_for_another_user(const ScratchFolder& scratch) {
  std::string tool = scratch.path() + "/korvastel-hash-list";
  // The copy throws if the target exists, so this can be called once for a scratch folder.
  std::filesystem::copy_file(built_list_tool_path(), tool);
  ::chmod(tool.c_str(), 0755);
  ::chmod(scratch.path().c_str(), 0755);
  // By now the copy and the scratch folder both have mode 0755, as another user must be able to
  // search the folder to reach the program in it.
  return tool;
}

#ifdef KORVASTEL_COUNTED_THREAD_STARTS
// The count is kept as the text found in the count file and compared as text, so "4" must match to
// the character.
struct ThreadRun {
  Outcome outcome;
  std::string threads_started;
};
// Runs make with `arguments` in `folder`, the threads it starts counted, and refused past
// `allowed` when that is set.
ThreadRun make_counting_threads(const std::vector<std::string>& arguments,
                                const std::string& folder, std::optional<unsigned> allowed) {
  // The file lies beside dumps, not in it, so a walk of dumps does not meet it.
  const std::string count_file = folder + "/threads.count";
  auto environment = preloading(KORVASTEL_COUNTED_THREAD_STARTS);
  environment.emplace_back("KORVASTEL_TEST_THREAD_COUNT", count_file);
  // Zero is a limit like any other and is passed on as "0". Only an unset value leaves the
  // variable out, and with it the limit.
  if (allowed) {
    environment.emplace_back("KORVASTEL_TEST_THREADS_ALLOWED", std::to_string(*allowed));
  }
  std::vector<std::string> words{"make"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The count stays empty here, since the file can be read only once the program has ended.
  ThreadRun run{run_tool({.arguments = words,
                          .tool = built_list_tool_path(),
                          .environment = environment,
                          .working_directory = folder}),
                {}};
  // Cases that share a scratch folder share this file too, and each expects its own count alone,
  // not a running total.
  run.threads_started = read_file(count_file);
  return run;
}
#endif

// The number of threads may change how the work is shared but nothing the user sees: each case
// must give the same list, status 0 and no message, even when every thread start is refused.
TEST(ListFaults, WorkersTheSystemWillNotStartLeaveTheWorkToThoseThatDid) {
#ifdef KORVASTEL_COUNTED_THREAD_STARTS
  if (const std::optional<std::string> why = why_nothing_can_be_preloaded()) {
    GTEST_SKIP() << *why;
  }
  ScratchFolder scratch;
  const std::string expected = four_images(scratch);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    // Unset means no limit, which is not the same as 0, where no thread may start.
    std::optional<unsigned> allowed;
    const char* started;
  };
  // There are four images, so 64 jobs come to 4 threads. A refused start is not counted: with 2
  // allowed the count is 2, and with 0 allowed it is 0 and the list is still complete.
  const Case cases[] = {
      {"no thread may start: the calling thread hashes", {"--jobs", "8", "dumps"}, 0, "0"},
      {"two of eight start", {"--jobs", "8", "dumps"}, 2, "2"},
      {"one worker asked, one started", {"--jobs", "1", "dumps"}, std::nullopt, "1"},
      {"-j is --jobs", {"-j", "3", "dumps"}, std::nullopt, "3"},
      {"never more workers than images", {"--jobs", "64", "dumps"}, std::nullopt, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ThreadRun run = make_counting_threads(c.arguments, scratch.path(), c.allowed);
    EXPECT_EQ(run.outcome.exit_status, 0) << run.outcome.standard_error;
    EXPECT_EQ(run.outcome.standard_output, expected);
    // A refused thread is not reported, since the work gets done all the same.
    EXPECT_EQ(run.outcome.standard_error, "");
    EXPECT_EQ(run.threads_started, c.started);
  }
#else
  GTEST_SKIP() << "the Windows program carries its libraries inside it, where nothing can stand "
                  "in for the thread start";
#endif
}

// Without --jobs the number of workers follows the processors the process may use, not those the
// machine has. Narrowing the set to one must bring four images down to one worker.
TEST(ListFaults, OneWorkerAProcessorItMayRunOnByDefault) {
#ifdef KORVASTEL_COUNTED_THREAD_STARTS
  if (const std::optional<std::string> why = why_nothing_can_be_preloaded()) {
    GTEST_SKIP() << *why;
  }
  ScratchFolder scratch;
  const std::string expected = four_images(scratch);
  // The program inherits this thread's processors: one of them.
  cpu_set_t all{};
  // The full set is kept so that it can be put back after the run. Process number 0 means the
  // calling thread.
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one{};
  // Takes the first processor in the permitted set instead of assuming number 0, which this
  // process may not be allowed to use.
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  // Affinity passes to child processes, so this must come before the program is started. The old
  // set is restored right after the run, before any expectation, so that later tests are not held
  // to one processor.
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const ThreadRun run = make_counting_threads({"dumps"}, scratch.path(), std::nullopt);
  ::sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(run.outcome.standard_output, expected);
  // Four images would allow up to four workers, so a count of 1 can come only from the processors.
  EXPECT_EQ(run.threads_started, "1");
#else
  GTEST_SKIP() << "the Windows program carries its libraries inside it, where nothing can stand "
                  "in for the thread start";
#endif
}

// Covers the two ways a folder can hide its content: mode 0644 lets its names be read but not what
// they are, and mode 0 does not even let it be listed. The first gives a failure for the image
// inside, the second one for the folder itself.
TEST(ListFaults, EntriesAFolderHidesFromItsUserAreFailures) {
  if (const std::optional<std::string> why = why_no_other_user()) {
    GTEST_SKIP() << *why;
  }
  ScratchFolder scratch;
  const std::string tool = program_for_another_user(scratch);
  std::filesystem::create_directories(scratch.path() + "/dumps/unsearchable");
  std::filesystem::create_directories(scratch.path() + "/dumps/locked");
  // The images are written while the folders are still open; once the modes are taken away an
  // ordinary user could not write them.
  scratch.write_file("dumps/a.img", image_bytes(1));
  scratch.write_file("dumps/unsearchable/b.img", image_bytes(2));
  scratch.write_file("dumps/locked/c.img", image_bytes(3));
  // The modes are set outright because the umask may have narrowed them when the folders were
  // made. The loop opens all three, and the two under test are closed again below.
  for (const char* folder : {"/dumps", "/dumps/unsearchable", "/dumps/locked"}) {
    ::chmod((scratch.path() + folder).c_str(), 0755);
  }
  // Listed but not searched: its entries' names are seen, not what they are.
  ::chmod((scratch.path() + "/dumps/unsearchable").c_str(), 0644);
  ::chmod((scratch.path() + "/dumps/locked").c_str(), 0);
  const Outcome outcome = run_tool({.arguments = {"make", "dumps"},
                                    .as_unprivileged_user = true,
                                    .tool = tool,
                                    .working_directory = scratch.path()});
  // A folder that cannot be listed, alone beside an image that can.
  const Outcome locked = run_tool({.arguments = {"make", "dumps/a.img", "dumps/locked"},
                                   .as_unprivileged_user = true,
                                   .tool = tool,
                                   .working_directory = scratch.path()});
  ::chmod((scratch.path() + "/dumps/unsearchable").c_str(), 0755);
  ::chmod((scratch.path() + "/dumps/locked").c_str(), 0755);
  EXPECT_EQ(outcome.exit_status, 1);
  // The image that can be read is still listed, and the closing line counts it alone.
  EXPECT_EQ(outcome.standard_output, OPENING + image_line(1, "dumps/a.img") + closing(1));
  // The line break is part of the text, so a match below covers the message to its end.
  const std::string denied = "error 13 (permission denied): \"Permission denied\"\n";
  // The folders in the order the system lists them, each entry's failure after its own.
  std::string error = outcome.standard_error;
  // Each expected line is looked for wherever it stands and cut out, so the order of the folders
  // does not matter.
  for (const std::string& line :
       {"dumps/locked: FAILED: could not list the folder: " + denied,
        "dumps/unsearchable/b.img: FAILED: could not read the input: " + denied}) {
    const std::size_t at = error.find(line);
    EXPECT_NE(at, std::string::npos) << line << " in " << outcome.standard_error;
    if (at != std::string::npos) {
      error.erase(at, line.size());
    }
  }
  // Nothing may be left once both lines are cut out; a rest would be a message nobody expected, or
  // one given twice.
  EXPECT_EQ(error, "");
  EXPECT_EQ(locked.exit_status, 1);
  EXPECT_EQ(locked.standard_output, OPENING + image_line(1, "dumps/a.img") + closing(1));
  // With one failing folder there is no order to allow for, so the whole text is compared.
  EXPECT_EQ(locked.standard_error, "dumps/locked: FAILED: could not list the folder: " + denied);
}

// A link that leads nowhere is reported when its name says it is an image, because an image of the
// collection is then lost. Under another name it is passed over in silence.
TEST(ListFaults, ALinkNamedAsAnImageWhoseTargetIsGoneIsAFailure) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine shows a Linux symbolic link as what it leads to";
  }
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps");
  scratch.write_file("dumps/a.img", image_bytes(1));
  // The target is relative to dumps and points into a folder that is not made here.
  ASSERT_EQ(::symlink("../elsewhere/gone.img", (scratch.path() + "/dumps/gone.img").c_str()), 0);
  // Not named as an image: not one of the collection's, gone or not.
  ASSERT_EQ(::symlink("nowhere", (scratch.path() + "/dumps/notes.txt").c_str()), 0);
  const Outcome outcome = run_list({"make", "dumps"}, scratch.path());
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.standard_output, OPENING + image_line(1, "dumps/a.img") + closing(1));
  // The one message is for gone.img; notes.txt must not appear.
  EXPECT_EQ(outcome.standard_error,
            "dumps/gone.img: FAILED: could not read the input: error 2 (not found): \"No such "
            "file or directory\"\n");
}

// A device met in a walk is passed over without a message and without changing the status,
// although its name ends in .img.
TEST(ListFaults, ABlockDeviceInAFolderIsLeftOut) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Windows has no device files in folders";
  }
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps");
  scratch.write_file("dumps/a.img", image_bytes(1));
  // Making a device node takes a privilege that ordinary users lack, so a refusal here skips the
  // test instead of failing it.
  if (::mknod((scratch.path() + "/dumps/disc.img").c_str(), S_IFBLK | 0600, ::makedev(7, 0)) != 0) {
    GTEST_SKIP() << "a block device cannot be made here: " << std::strerror(errno);
  }
  const Outcome outcome = run_list({"make", "dumps"}, scratch.path());
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output, OPENING + image_line(1, "dumps/a.img") + closing(1));
}

// Status 3 stands apart from 1, where an image failed, and 2, where the command line was wrong. A
// script can thus tell a lost output from a bad image.
TEST(ListFaults, AnOutputThatCannotBeWrittenHasAStatusOfItsOwn) {
  ScratchFolder scratch;
  const std::string list = four_images(scratch);
  // The list stands beside dumps, which is where its names, such as dumps/1.img, are looked up
  // from.
  scratch.write_file("dumps.list", list);
  struct Case {
    const char* what;
    StandardOutput output;
    std::string error;  // after the program's name
  };
  const Case cases[] = {
      {"a full device", StandardOutput::full_device,
       TOOL_IS_WINDOWS ? "" : "failed printing to stdout: No space left on device (os error 28)"},
      {"no standard output: the list would be lost", StandardOutput::closed,
       "failed printing to stdout: there is no standard output"},
      // As sha1sum's reader going away ends it: quietly.
      {"a reader that went away", StandardOutput::pipe_without_reader, ""},
  };
  for (const Case& c : cases) {
    // The empty error text that the full device gets on Windows is therefore never compared.
    if (TOOL_IS_WINDOWS && c.output == StandardOutput::full_device) {
      continue;  // Wine writes to /dev/full as to a file that takes everything
    }
    // Both commands are tried because they print different things: make a list, check its
    // verdicts.
    for (const char* command : {"make", "check"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + command);
      // The std::string makes this a comparison of text; two plain character pointers would be
      // compared by address.
      const Outcome outcome =
          run_tool({.arguments = {command, command == std::string("make") ? "dumps" : "dumps.list"},
                    .standard_output = c.output,
                    .tool = built_list_tool_path(),
                    .working_directory = scratch.path()});
      EXPECT_EQ(outcome.exit_status, 3);
      // An empty text means that standard error stays wholly empty, without even the program's
      // name.
      EXPECT_EQ(outcome.standard_error,
                c.error.empty() ? "" : "korvastel-hash-list: " + c.error + "\n");
    }
  }
}

// Started without standard output, the program keeps it missing though a file is opened while it
// runs: else that file takes the number, and the verdicts meet it ("Bad file descriptor").
TEST(ListFaults, AMissingOutputStaysMissingWhateverIsOpenedMeanwhile) {
#ifdef KORVASTEL_FILE_OPENED_BEFORE_OUTPUT_WRITE
  if (const std::optional<std::string> why = why_nothing_can_be_preloaded()) {
    GTEST_SKIP() << *why;
  }
  ScratchFolder scratch;
  scratch.write_file("dumps.list", four_images(scratch));
  // The system gives a newly opened file the lowest free number. With standard output closed that
  // is 1, so the file opened by the preloaded library would receive what is printed unless the
  // program guards the place.
  const Outcome outcome =
      run_tool({.arguments = {"check", "dumps.list"},
                .standard_output = StandardOutput::closed,
                .tool = built_list_tool_path(),
                .environment = preloading(KORVASTEL_FILE_OPENED_BEFORE_OUTPUT_WRITE),
                .working_directory = scratch.path()});
  EXPECT_EQ(outcome.exit_status, 3);
  // The same status and message as when nothing is opened meanwhile.
  EXPECT_EQ(outcome.standard_error,
            "korvastel-hash-list: failed printing to stdout: there is no standard output\n");
#else
  GTEST_SKIP() << "the Windows program cannot be preloaded; no handle it opens can take a "
                  "standard stream's place";
#endif
}

// A name with control characters is printed with a backslash in front, each such byte as \x and
// two digits, and its own backslashes doubled. A name without any is printed as it stands,
// backslashes included.
TEST(ListFaults, ControlCharactersInNamesReachTheTerminalEscaped) {
  ScratchFolder scratch;
  // A shared list whose names would retitle the terminal and clear it.
  const std::string title = "\x1b]0;owned\x07.img";
  // Holds a real backslash next to the control character, to show that the two stay distinct once
  // escaped.
  const std::string clear = "dumps\\\x1b[2J.img";
  // These two bytes are the UTF-8 form of a control character above ASCII. The literal is in two
  // parts because a \x escape takes in all the hex digits that follow, and would swallow the 3 and
  // the 1.
  const std::string c1 =
      "\xc2\x9b"
      "31m.img";
  // None of these files exists at this point, so the digests are not compared and only the way the
  // names are shown counts.
  scratch.write_file("shared.list", image_line(1, title) + image_line(2, clear) +
                                        image_line(3, c1) + image_line(4, "plain\\name.img"));
  const Outcome checked = run_list({"check", "shared.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 1);
  // Windows refuses a name with a control character; elsewhere it is only not there.
  const std::string no_such = TOOL_IS_WINDOWS ? "FAILED: could not read the input: error 123 "
                                                "(invalid filename): \"Invalid name.\""
                                              : "MISSING";
  // In the first line the first backslash is the mark and the second begins \x1b. In the second
  // line, dumps is followed by two backslashes for the real one and then by \x1b. The last name
  // has no control character and so gets neither mark nor doubling.
  EXPECT_EQ(checked.standard_output, "\\\\x1b]0;owned\\x07.img: " + no_such + "\n" +
                                         "\\dumps\\\\\\x1b[2J.img: " + no_such + "\n" +
                                         "\\\\xc2\\x9b31m.img: MISSING\n"
                                         "plain\\name.img: MISSING\n");
  if (TOOL_IS_WINDOWS) {
    return;  // Windows names hold no control character
  }
  // make writes the name into the list as it is, and shows it escaped.
  scratch.write_file(title, image_bytes(1));
  // Three bytes are no whole sample, which brings this name into an error message.
  scratch.write_file("\x1b[2J.img", "abc");
  const Outcome made = run_list({"make", title, "\x1b[2J.img"}, scratch.path());
  EXPECT_EQ(made.exit_status, 1);
  // The list keeps the raw bytes, since check has to find the file by them later.
  EXPECT_EQ(made.standard_output, OPENING + image_line(1, title) + closing(1));
  EXPECT_EQ(made.standard_error,
            "\\\\x1b[2J.img: FAILED: the input length is not a multiple of 4: 0 != 3\n");
}

// The pattern * takes in every file, so an output file inside the walked folder would be listed
// too unless the program recognises it as its own.
TEST(ListFaults, TheListIsNeverAmongTheImagesItLists) {
  ScratchFolder scratch;
  const std::string list = four_images(scratch);
  for (const char* output : {"dumps/all.list", "dumps/x.bin"}) {
    SCOPED_TRACE(output);
    // Standard output goes straight into a file in dumps, which therefore exists before the walk
    // begins.
    const Outcome made = run_tool({.arguments = {"make", "--name", "*", "dumps"},
                                   .tool = built_list_tool_path(),
                                   .working_directory = scratch.path(),
                                   .output_file = scratch.path() + "/" + output});
    EXPECT_EQ(made.exit_status, 0) << made.standard_error;
    EXPECT_EQ(made.standard_output, list);
    // Without this the first output would still be there in the second round and be listed as a
    // fifth file.
    std::filesystem::remove(scratch.path() + "/" + output);
  }
  // Nor the list -o writes into the collection: neither the list it replaces nor the new file it
  // is written to until it is complete.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "a new list" : "a list replaced");
    const Outcome made =
        run_list({"make", "--name", "*", "-o", "dumps/all.list", "dumps"}, scratch.path());
    EXPECT_EQ(made.exit_status, 0) << made.standard_error;
    std::string relative = OPENING;
    for (unsigned number = 1; number <= 4; ++number) {
      // With -o the names are written relative to the list's folder: the list lies in dumps, so
      // dumps/1.img becomes 1.img.
      relative += image_line(number, std::to_string(number) + ".img");
    }
    EXPECT_EQ(read_file(scratch.path() + "/dumps/all.list"), relative + closing(4));
  }
}

TEST(ListFaults, AJoinedListLooksUpEachPartInItsFolderAndIsNotRewrittenAsOne) {
  ScratchFolder scratch;
  four_images(scratch);
  std::filesystem::create_directories(scratch.path() + "/lists");
  // Two complete lists one after the other, each with its own opening and a closing that counts
  // its own part: 2 images, then 1.
  const std::string joined = OPENING + image_line(1, "../dumps/1.img") +
                             image_line(2, "../dumps/2.img") + closing(2) + OPENING +
                             image_line(3, "../dumps/3.img") + closing(1);
  scratch.write_file("lists/both.list", joined);
  // Run from the scratch folder, where ../dumps would lead outside it. The names resolve only if
  // they are taken from the list's own folder, lists.
  const Outcome checked = run_list({"check", "lists/both.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  EXPECT_EQ(checked.standard_output,
            "../dumps/1.img: OK\n../dumps/2.img: OK\n../dumps/3.img: OK\n");
  // update writes one list back: it would fold the parts into one, so it leaves them be.
  const Outcome updated = run_list({"update", "lists/both.list"}, scratch.path());
  EXPECT_EQ(updated.exit_status, 1);
  // Only the telling part of the message is looked for, so the rest of its wording may change.
  EXPECT_NE(updated.standard_error.find("it joins several lists"), std::string::npos)
      << updated.standard_error;
  // The refusal must leave the file as it was, byte for byte.
  EXPECT_EQ(read_file(scratch.path() + "/lists/both.list"), joined);
}

// What counts is the file reached, not the spelling: the first spelling goes into the list and
// later ones add nothing.
TEST(ListFaults, AFolderOrFileNamedTwiceIsListedOnceAsFirstNamed) {
  ScratchFolder scratch;
  const std::string list = four_images(scratch);
  const std::string s(1, SEPARATOR);
  // The last three names reach again what the first one covers: the folder under two other
  // spellings and one image inside it. The list still has four lines, with the names as dumps
  // gives them.
  const Outcome made = run_list(
      {"make", "dumps", "." + s + "dumps", "dumps" + s, "dumps" + s + "1.img"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  EXPECT_EQ(made.standard_output, list);
  // A file named twice, the second time under another spelling.
  const Outcome files =
      run_list({"make", "dumps" + s + "2.img", "dumps" + s + "." + s + "2.img"}, scratch.path());
  // The second name differs by a /./ in the middle, and the spelling kept is that of the first.
  EXPECT_EQ(files.standard_output, OPENING + image_line(2, "dumps/2.img") + closing(1));
}

// Pins the limits of --jobs and the exact texts: a wrong command line gives status 2, no list, and
// the complaint followed by the usage.
TEST(ListFaults, OptionsAreReadToTheLetter) {
  ScratchFolder scratch;
  scratch.write_file("a.img", image_bytes(1));
  const std::string& usage = LIST_USAGE;
  const std::string listed = OPENING + image_line(1, "a.img") + closing(1);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string output;  // "" for none
    std::string error;
  };
  // 1024 is the last number taken and 1025 the first refused. 4x must be refused whole, not read
  // as 4. The failed name - brings status 1 but does not keep a.img off the list.
  const Case cases[] = {
      {{"make", "--jobs", "1024", "a.img"}, 0, listed, ""},
      {{"make", "--jobs", "1025", "a.img"},
       2,
       "",
       "korvastel-hash-list: --jobs takes a number of workers from 1 to 1024, not 1025\n" + usage},
      {{"make", "--jobs", "4x", "a.img"},
       2,
       "",
       "korvastel-hash-list: --jobs takes a number of workers from 1 to 1024, not 4x\n" + usage},
      {{"make", "--jobs"}, 2, "", "korvastel-hash-list: --jobs needs a value\n" + usage},
      {{"make", "-j", "2", "a.img"}, 0, listed, ""},
      // A lone - is a name, here of a file that is not there.
      {{"make", "-", "a.img"},
       1,
       listed,
       std::string("-: FAILED: could not read the input: ") +
           (TOOL_IS_WINDOWS ? R"(error 2 (not found): "File not found.")"
                            : R"(error 2 (not found): "No such file or directory")") +
           "\n"},
  };
  for (const Case& c : cases) {
    // Labels the case with its last two words, so every case needs at least two; with fewer the
    // index would wrap round.
    SCOPED_TRACE(c.arguments[c.arguments.size() - 2] + " " + c.arguments.back());
    const Outcome outcome = run_list(c.arguments, scratch.path());
    EXPECT_EQ(outcome.exit_status, c.status);
    EXPECT_EQ(outcome.standard_output, c.output);
    EXPECT_EQ(outcome.standard_error, c.error);
  }
}

// Patterns match without regard to case, but the list keeps the name as the folder has it. Names
// are sorted by their bytes, so ZONE.BIN comes before track.
TEST(ListFaults, NamesAreFoundAndJoinedAsTyped) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps");
  scratch.write_file("dumps/ZONE.BIN", image_bytes(1));
  scratch.write_file("dumps/track", image_bytes(2));
  scratch.write_file("dumps/track01", image_bytes(3));
  const std::string dumps = "dumps" + std::string(1, SEPARATOR);
  const std::string listed = "dumps/";  // lists write / on every system
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
  };
  // The pattern track* also takes track itself, as the star may stand for nothing.
  const Case cases[] = {
      {{"make", "--name", "zone.*", "dumps"},
       OPENING + image_line(1, listed + "ZONE.BIN") + closing(1)},
      {{"make", "--name", "track*", "dumps"},
       OPENING + image_line(2, listed + "track") + image_line(3, listed + "track01") + closing(2)},
      // A folder named with its separator: one separator before each name, not two.
      {{"make", "--name", "*", dumps},
       OPENING + image_line(1, listed + "ZONE.BIN") + image_line(2, listed + "track") +
           image_line(3, listed + "track01") + closing(3)},
  };
  for (const Case& c : cases) {
    // The pattern is the third word in each case.
    SCOPED_TRACE(c.arguments[2]);
    const Outcome outcome = run_list(c.arguments, scratch.path());
    EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
    EXPECT_EQ(outcome.standard_output, c.output);
  }
  if (!TOOL_IS_WINDOWS) {
    // A carriage return alone is a line break too: a list could not hold the name.
    scratch.write_file("dumps/a\r.img", image_bytes(4));
    // Without --name the usual endings apply again: ZONE.BIN is listed, while track and track01
    // have no ending and are passed over in silence.
    const Outcome outcome = run_list({"make", "dumps"}, scratch.path());
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.standard_output, OPENING + image_line(1, "dumps/ZONE.BIN") + closing(1));
    EXPECT_EQ(outcome.standard_error,
              "korvastel-hash-list: a name that a list cannot hold (a line break) is left out: "
              "\\dumps/a\\x0d.img\n");
  }
  // The same name twice, a file that is not there: one failure, not two.
  const Outcome twice = run_list({"make", "gone.img", "gone.img"}, scratch.path());
  // One message is one line, so counting line breaks counts the failures.
  EXPECT_EQ(std::count(twice.standard_error.begin(), twice.standard_error.end(), '\n'), 1)
      << twice.standard_error;
}

// Each list checked ends with a summary on standard error that puts every entry under one of four
// verdicts. The status is 1 as soon as one entry of one list is not OK.
TEST(ListFaults, CheckCountsAndResolvesEveryVerdict) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps");
  std::filesystem::create_directories(scratch.path() + "/lists");
  scratch.write_file("dumps/one.img", image_bytes(1));
  const std::string summary_lead = "korvastel-hash-list: ";
  // Absolute names, as make wrote them from an absolute path, are not joined onto the list's
  // folder.
  const Outcome made = run_list({"make", tool_path(scratch.path() + "/dumps")}, scratch.path());
  // Stops here on failure, since the next step stores the list this run wrote.
  ASSERT_EQ(made.exit_status, 0) << made.standard_error;
  scratch.write_file("lists/abs.list", *made.standard_output);
  // The list lies in lists and the images in dumps, so joining its absolute names onto the list's
  // folder would find nothing.
  const Outcome absolute =
      run_list({"check", "lists" + std::string(1, SEPARATOR) + "abs.list"}, scratch.path());
  EXPECT_EQ(absolute.exit_status, 0) << absolute.standard_error;

  // A stand-by digest for entries that end before any comparison.
  const std::string zeros(40, '0');
  scratch.write_file("gone.list", OPENING + zeros + "  +0  gone.img\n" + closing(1));
  scratch.write_file("folder.list", OPENING + zeros + "  +0  dumps\n" + closing(1));
  scratch.write_file("good.list", OPENING + image_line(1, "dumps/one.img") + closing(1));
  // The name passes through a file as if it were a folder. Nothing can exist there, so it counts
  // as MISSING.
  scratch.write_file("under_a_file.list",
                     OPENING + zeros + "  +0  dumps/one.img/x.img\n" + closing(1));
  // An empty output here means that it is not compared, as for the folder, whose failure text
  // differs between systems. The summaries are compared in every case.
  struct Case {
    std::vector<std::string> lists;
    int status;
    std::string output;
    std::string summaries;
  };
  const Case cases[] = {
      {{"gone.list"},
       1,
       "gone.img: MISSING\n",
       "gone.list: 1 image: 0 OK, 0 DIFFERS, 1 MISSING, 0 FAILED\n"},
      {{"folder.list"}, 1, "", "folder.list: 1 image: 0 OK, 0 DIFFERS, 0 MISSING, 1 FAILED\n"},
      {{"under_a_file.list"},
       1,
       "dumps/one.img/x.img: MISSING\n",
       "under_a_file.list: 1 image: 0 OK, 0 DIFFERS, 1 MISSING, 0 FAILED\n"},
      // An earlier list's status is not undone by a later good one.
      {{"gone.list", "good.list"},
       1,
       "gone.img: MISSING\ndumps/one.img: OK\n",
       "gone.list: 1 image: 0 OK, 0 DIFFERS, 1 MISSING, 0 FAILED\n"
       "good.list: 1 image: 1 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lists.front());
    std::vector<std::string> arguments{"check"};
    arguments.insert(arguments.end(), c.lists.begin(), c.lists.end());
    const Outcome outcome = run_list(arguments, scratch.path());
    EXPECT_EQ(outcome.exit_status, c.status);
    if (!c.output.empty()) {
      EXPECT_EQ(outcome.standard_output, c.output);
    }
    std::string summaries;
    // Puts the program's name in front of each summary line: for two lists, two lines each get it.
    // Every line must end in a line break; without one, the search result plus 1 wraps to 0 and
    // the loop would start over without end.
    for (std::size_t at = 0; at < c.summaries.size();) {
      const std::size_t end = c.summaries.find('\n', at) + 1;
      summaries += summary_lead + c.summaries.substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(outcome.standard_error, summaries);
  }

  if (!TOOL_IS_WINDOWS) {
    // A link whose target is gone exists: it cannot be read, but it is not missing.
    ASSERT_EQ(::symlink("nowhere.img", (scratch.path() + "/link.img").c_str()), 0);
    // The entry names the link itself, so the verdict shows whether the link or its missing target
    // decides.
    scratch.write_file("link.list", OPENING + zeros + "  +0  link.img\n" + closing(1));
    const Outcome outcome = run_list({"check", "link.list"}, scratch.path());
    EXPECT_EQ(outcome.standard_output,
              "link.img: FAILED: could not read the input: error 2 (not found): \"No such file or "
              "directory\"\n");
  }
}

// Each name gets content of its own. If Windows trimmed the dot or the space, three names would
// open a.bin and show its digest, and a name such as CON would reach a device instead of a file.
TEST(ListFaults, EachEntryIsHashedAsItselfWhateverWindowsWouldTrim) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/d");
  // The braces make a string of these two characters; parentheses would take the first as a count
  // and repeat the separator.
  const std::string d{'d', SEPARATOR};
  // Names Windows trims or takes for devices, as Linux shares and archives bring them.
  const char* const names[] = {"a.bin",   "a.bin.",  "a.bin ",  "CON",
                               "nul.img", "aux.bin", "COM1.iso"};
  std::vector<std::string> lines;
  unsigned number = 0;
  for (const char* name : names) {
    // The number goes up here and is used again on the next line, so content and list line agree:
    // a.bin is 1, a.bin with a dot 2, a.bin with a space 3.
    scratch.write_file(std::string("d/") + name, image_bytes(++number));
    lines.push_back(image_line(number, std::string("d/") + name));
  }
  // Sorts by name as make does. A line starts with 40 digits and two spaces, so a search from 42
  // finds the next pair of spaces, the one before the name. The comparison thus leaves out the
  // digest and the start.
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(a.find("  ", 42)) < b.substr(b.find("  ", 42));
  });
  std::string expected = OPENING;
  std::string verdicts;
  for (const std::string& line : lines) {
    expected += line;
    const std::size_t name = line.find("  ", 42) + 2;
    // Cuts out the name alone: from behind the two spaces up to, but without, the line break.
    verdicts += line.substr(name, line.size() - name - 1) + ": OK\n";
  }
  expected += closing(lines.size());
  const Outcome made = run_list({"make", "--name", "*", "d"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  EXPECT_EQ(made.standard_output, expected);
  scratch.write_file("d.list", expected);
  const Outcome checked = run_list({"check", "d.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  EXPECT_EQ(checked.standard_output, verdicts);
  // Named on the command line, too.
  const Outcome named = run_list({"make", d + "a.bin.", d + "a.bin "}, scratch.path());
  // The names come out sorted, not as typed: a space sorts before a dot, so image 3 precedes image
  // 2.
  EXPECT_EQ(named.standard_output,
            OPENING + image_line(3, "d/a.bin ") + image_line(2, "d/a.bin.") + closing(2));
}

// A name like Z:dumps depends on the drive's current folder at the time of the run, so the list
// has to hold the full path for a later check to find the images.
TEST(ListFaults, ADriveRelativePathIsMadeAbsolute) {
  if (!TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "a path relative to a drive's current folder is Windows's alone";
  }
  ScratchFolder scratch;
  four_images(scratch);
  // Z:dumps, from the scratch folder on Z:, the drive through which Wine shows the Linux root.
  // As the list holds it: / between folders, on Windows too.
  std::string folder = tool_path(scratch.path() + "/dumps");
  std::replace(folder.begin(), folder.end(), '\\', '/');
  // There is no separator after the colon, which is what makes the path relative to the drive's
  // current folder.
  const Outcome made = run_list({"make", "Z:dumps"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  std::string expected = OPENING;
  for (unsigned number = 1; number <= 4; ++number) {
    expected += image_line(number, folder + "/" + std::to_string(number) + ".img");
  }
  EXPECT_EQ(made.standard_output, expected + closing(4));
}

}  // namespace
}  // namespace korvastel::testing
