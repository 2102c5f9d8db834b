// The trace of calls that the trace setting adds to a failure's diagnostic, checked against the
// tool's own symbol table.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "tool_runner.h"

namespace korvastel::testing {
namespace {

// What a shell command writes to its standard output.
std::string output_of(const std::string& command) {
  const std::unique_ptr<FILE, decltype(&::pclose)> pipe(::popen(command.c_str(), "r"), &::pclose);
  std::string output;
  std::array<char, 1024> line{};
  while (pipe && std::fgets(line.data(), static_cast<int>(line.size()), pipe.get()) != nullptr) {
    output += line.data();
  }
  return output;
}

// The module name the trace gives the tool.
const std::string TOOL_MODULE = TOOL_IS_WINDOWS ? "korvastel-hash.exe" : KORVASTEL_HASH_EXE;

// Where the tool's full symbol table is: the tool itself, or for a stripped tool (as the Debian
// package installs it) its separate debug file, found by the tool's build ID. `file` is empty when
// there is none, and `missing` then says why.
struct SymbolFile {
  std::string file;
  std::string missing;
};

SymbolFile symbol_file() {
  std::string tool = KORVASTEL_HASH_EXE;
  if (TOOL_IS_WINDOWS ||
      output_of("nm '" + tool + "' 2>&1").find("no symbols") == std::string::npos) {
    return {.file = tool};
  }
  std::istringstream notes(output_of("readelf -n '" + tool + "'"));
  std::string word;
  while (notes >> word && word != "ID:") {
  }
  std::string build_id;
  notes >> build_id;
  if (build_id.size() <= 2) {
    return {.missing = tool + " is stripped and has no build ID"};
  }
  const std::string debug_file =
      "/usr/lib/debug/.build-id/" + build_id.substr(0, 2) + "/" + build_id.substr(2) + ".debug";
  if (output_of("test -f '" + debug_file + "' && echo present").empty()) {
    return {.missing = tool + " is stripped and its debug symbols (" + debug_file +
                       ", in korvastel-hash-dbgsym) are not installed"};
  }
  return {.file = debug_file};
}

// The tool's functions by the offset within it at which each starts, from its symbol table
// (the release build has no debug information), static functions and the parts moved out of line
// included. On Windows the symbols' addresses are offsets added to the image base, the lowest
// address of the .exe's code.
std::map<std::uint64_t, std::string> tool_functions(const std::string& symbols_of) {
  const std::string binary_tools = TOOL_IS_WINDOWS ? "x86_64-w64-mingw32-" : "";
  std::istringstream symbols(output_of(binary_tools + "nm -C --defined-only '" + symbols_of + "'"));
  std::uint64_t image_base = 0;
  if (TOOL_IS_WINDOWS) {
    std::istringstream header(
        output_of(binary_tools + "objdump -p '" + std::string(KORVASTEL_HASH_EXE) + "'"));
    std::string field;
    while (header >> field && field != "ImageBase") {
    }
    header >> std::hex >> image_base;
    EXPECT_NE(image_base, 0U) << "no ImageBase in the .exe's header";
  }
  std::map<std::uint64_t, std::string> functions;
  std::string line;
  while (std::getline(symbols, line)) {
    // ADDRESS TYPE NAME, the address as wide as the tool's (8 digits for a 32-bit one); a name
    // that starts with a dot is a section's or a local label's.
    const std::size_t type = line.find(' ') + 1;
    if (type > 1 && line.size() > type + 2 && (line[type] == 'T' || line[type] == 't') &&
        line[type + 1] == ' ' && line[type + 2] != '.') {
      functions[std::stoull(line.substr(0, type - 1), nullptr, 16) - image_base] =
          line.substr(type + 2);
    }
  }
  EXPECT_FALSE(functions.empty()) << "no function symbols in " << symbols_of;
  return functions;
}

// The function that holds `offset` within the tool: the last one to start at or before it.
std::string function_at(const std::map<std::uint64_t, std::string>& functions,
                        std::uint64_t offset) {
  const auto after = functions.upper_bound(offset);
  return after == functions.begin() ? "" : std::prev(after)->second;
}

// One line of a trace: "  [ADDRESS ][[FUNCTION ]in ]MODULE+0xOFFSET"; the address comes first on
// Windows only.
struct TraceFrame {
  std::string function;  // empty when the frame is unnamed
  std::string module;
  std::uint64_t offset = 0;
};

std::optional<TraceFrame> parse_trace_frame(std::string_view line) {
  if (!line.starts_with("  ")) {
    return std::nullopt;
  }
  line.remove_prefix(2);
  constexpr std::size_t ADDRESS_DIGITS = 16;
  if (TOOL_IS_WINDOWS && line.size() > ADDRESS_DIGITS && line[ADDRESS_DIGITS] == ' ') {
    line.remove_prefix(ADDRESS_DIGITS + 1);
  }
  const std::size_t plus = line.rfind("+0x");
  if (plus == std::string_view::npos || plus + 3 == line.size() ||
      line.find_first_not_of("0123456789abcdef", plus + 3) != std::string_view::npos) {
    return std::nullopt;
  }
  TraceFrame frame;
  frame.offset = std::stoull(std::string(line.substr(plus + 3)), nullptr, 16);
  std::string_view place = line.substr(0, plus);
  if (place.starts_with("in ")) {
    place.remove_prefix(3);
  } else if (const std::size_t in = place.rfind(" in "); in != std::string_view::npos) {
    frame.function = place.substr(0, in);
    place.remove_prefix(in + 4);
  }
  if (place.empty() || place.find(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  frame.module = place;
  return frame;
}

// Every frame gives its module and offset; one that names its function names the function the
// tool's symbol table has there, and never a neighbour's (on Windows the .exe exports the tool's
// own functions and nothing else, so a frame in the runtimes' code must stay unnamed). On Linux the
// tool's unnamed frames are the parts of its functions that the compiler moved out of line, which
// have no name of their own at run time. A static tool names no frame (it has no symbols at run
// time): its frames are named here from its symbol table, the way addr2line names them. Without
// the tool's symbols (a stripped tool whose debug symbols are not installed) the frames are
// checked all the same, but not against the symbol table, and the case then skips with that
// reason.
TEST(EndToEnd, TraceSettingShowsTheCallsThatFailed) {
  const ScratchFolder folder;
  const struct {
    const char* what;
    Invocation invocation;
  } cases[] = {
      {"a length that is not a multiple of 4",
       {.standard_input = StandardInput::pipe, .input = "abcde"}},
      {"a missing file", {.arguments = {tool_path(folder.path() + "/missing.img")}}},
  };
  const SymbolFile symbols = symbol_file();
  const std::optional<std::map<std::uint64_t, std::string>> functions =
      symbols.file.empty() ? std::nullopt : std::optional(tool_functions(symbols.file));
  const bool named_here = tool_is_statically_linked();
  if (named_here && !functions) {
    GTEST_SKIP() << symbols.missing << ": the frames of a static tool cannot be named here";
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Invocation invocation = c.invocation;
    invocation.environment = {{"KORVASTEL_HASH_TRACE", "1"}};
    const Outcome outcome = run_tool(invocation);
    EXPECT_EQ(outcome.exit_status, 101);
    std::istringstream lines(outcome.standard_error);
    std::string line;
    std::getline(lines, line);  // the failure
    std::getline(lines, line);  // the trace's heading
    int frames = 0;
    int tool_frames = 0;
    bool main_named = false;
    bool run_named = false;
    while (std::getline(lines, line)) {
      const std::optional<TraceFrame> frame = parse_trace_frame(line);
      ASSERT_TRUE(frame) << line;
      const bool in_tool = frame->module == TOOL_MODULE;
      const std::string function =
          in_tool && functions ? function_at(*functions, frame->offset) : "";
      if (named_here) {
        EXPECT_EQ(frame->function, "") << line;
      }
      const std::string& name = named_here ? function : frame->function;
      // The innermost frame is where the failure was made: neither the capture of the trace
      // within it nor the caller that made it.
      if (frames++ == 0) {
        EXPECT_TRUE(name.starts_with("korvastel::FatalFailure::FatalFailure(")) << line;
      }
      run_named = run_named || name.starts_with("korvastel::run(");
      if (!in_tool) {
        continue;
      }
      ++tool_frames;
      main_named = main_named || name == "main";
      if (!functions) {
        continue;
      }
      if (!frame->function.empty()) {
        EXPECT_EQ(frame->function, function) << line;
      } else if (!TOOL_IS_WINDOWS && !named_here) {
        // Or the entry point of the C start files, which some systems' (s390x) do not export.
        EXPECT_TRUE(function.starts_with("korvastel::") || function == "_start")
            << line << ": " << function;
      }
    }
    EXPECT_TRUE(run_named) << outcome.standard_error;
    EXPECT_GE(tool_frames, 3) << outcome.standard_error;
    // The outermost of the tool's own frames, which a reader looks for first.
    EXPECT_TRUE(main_named) << outcome.standard_error;
  }
  if (!functions) {
    GTEST_SKIP() << symbols.missing
                 << ": the frames' functions are not checked against its symbols";
  }
}

}  // namespace
}  // namespace korvastel::testing
