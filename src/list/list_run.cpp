#include "list/list_run.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/fatal_failure.h"
#include "base/hex_text.h"
#include "base/system_error_text.h"
#include "list/folder_walk.h"
#include "list/image_check.h"
#include "list/image_names.h"
#include "list/list_line.h"
#include "list/workers.h"
#include "platform/file_names.h"
#include "platform/input_source.h"
#include "platform/standard_streams.h"
#include "report/report_channel.h"

namespace korvastel::list {

namespace {

constexpr std::string_view PROGRAM = "korvastel-hash-list: ";
constexpr std::string_view USAGE =
    "usage: korvastel-hash-list make [--jobs N] [--name PATTERN]... [--] PATH... > LIST\n"
    "       korvastel-hash-list check [--jobs N] [--] LIST...\n";

void tell(const std::string& line) {
  platform::write_standard_error(std::string(PROGRAM) + line + "\n");
}

int wrong_use(const std::string& why) {
  tell(why);
  platform::write_standard_error(USAGE);
  return WRONG_USE;
}

platform::NativeString native(std::string_view text) {
  return {text.begin(), text.end()};
}

struct Options {
  unsigned workers = 0;  // 0: one a processor
  std::vector<platform::NativeString> patterns;
  std::vector<platform::NativeString> operands;
};

// The options, then the operands; "--" ends the options, and so does the first operand. A lone
// "-" is an operand. Returns why the arguments are wrong, or nothing.
std::optional<std::string> parse_options(const std::vector<platform::NativeString>& arguments,
                                         bool take_patterns, Options& options) {
  std::size_t i = 2;
  for (; i < arguments.size(); ++i) {
    const platform::NativeString& word = arguments[i];
    if (word == native("--")) {
      ++i;
      break;
    }
    if (word.size() < 2 || word.front() != '-') {
      break;
    }
    const bool jobs = word == native("--jobs") || word == native("-j");
    const bool name = take_patterns && word == native("--name");
    if (!jobs && !name) {
      return "unknown option " + platform::shown_name(word);
    }
    if (i + 1 >= arguments.size()) {
      return platform::shown_name(word) + " needs a value";
    }
    const platform::NativeString& value = arguments[++i];
    if (name) {
      options.patterns.push_back(value);
      continue;
    }
    const std::string text = platform::shown_name(value);
    unsigned count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count == 0 || count > 1024) {
      return "--jobs takes a number of workers from 1 to 1024, not " + text;
    }
    options.workers = count;
  }
  options.operands.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  if (options.workers == 0) {
    options.workers = processor_count();
  }
  return std::nullopt;
}

// --- make ---

struct ListedName {
  platform::NativeString path;
  std::string text;  // as the list holds it
};

int make_list(const Options& options) {
  const std::vector<platform::NativeString> patterns =
      options.patterns.empty() ? default_image_patterns() : options.patterns;
  FoundImages found;
  for (const platform::NativeString& argument : options.operands) {
    find_images(argument, patterns, found);
  }
  std::uint64_t failures = found.problems.size();
  for (const std::string& problem : found.problems) {
    platform::write_standard_error(problem + "\n");
  }
  std::vector<ListedName> names;
  for (platform::NativeString& path : found.paths) {
    const std::optional<std::string> text = platform::list_text_of(path);
    if (!text || text->find_first_of("\r\n") != std::string::npos) {
      tell("a name that a list cannot hold (" +
           std::string(text ? "a line break" : "not valid UTF-16") +
           ") is left out: " + platform::shown_name(path));
      ++failures;
      continue;
    }
    names.push_back({std::move(path), *text});
  }
  std::sort(names.begin(), names.end(),
            [](const ListedName& a, const ListedName& b) { return a.text < b.text; });
  names.erase(
      std::unique(names.begin(), names.end(),
                  [](const ListedName& a, const ListedName& b) { return a.text == b.text; }),
      names.end());
  if (names.empty()) {
    tell("no image to list: no file named, none found in the folders named");
    return SOME_IMAGE_NOT_WELL;
  }

  ReportChannel& output = ReportChannel::instance();
  output.print_line(LIST_OPENING);
  std::uint64_t listed = 0;
  in_order_on_workers<HashedImage>(
      names.size(), options.workers, [&](std::size_t i) { return hash_image(names[i].path); },
      [&](std::size_t i, const HashedImage& image) {
        if (image.outcome == HashedImage::Outcome::hashed) {
          output.print_line(image_line(image.result, names[i].text));
          ++listed;
        } else {
          platform::write_standard_error(names[i].text + ": FAILED: " + image.message + "\n");
          ++failures;
        }
      });
  // Written only once every image is done: a list without it was cut short.
  output.print_line(closing_line(listed));
  return failures == 0 ? ALL_WELL : SOME_IMAGE_NOT_WELL;
}

// --- check ---

// The whole of the list at `path`, or the message of why it cannot be read.
std::variant<std::string, std::string> read_list(const platform::NativeString& path) {
  auto opened = platform::InputSource::open_file(path);
  if (const auto* error = std::get_if<platform::ErrorCode>(&opened)) {
    return std::variant<std::string, std::string>(std::in_place_index<1>,
                                                  read_error_message(*error));
  }
  platform::InputSource& source = std::get<platform::InputSource>(opened);
  std::string text;
  std::vector<std::byte> room(std::size_t{64} * 1024);
  for (;;) {
    const platform::InputSource::ReadOutcome outcome = source.read(room);
    if (outcome.error != 0) {
      return std::variant<std::string, std::string>(std::in_place_index<1>,
                                                    read_error_message(outcome.error));
    }
    if (outcome.count == 0) {
      return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(text));
    }
    text.append(reinterpret_cast<const char*>(room.data()), outcome.count);
  }
}

struct CheckCounts {
  std::uint64_t ok = 0;
  std::uint64_t differs = 0;
  std::uint64_t missing = 0;
  std::uint64_t failed = 0;
  std::uint64_t malformed = 0;
};

std::string plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Checks one list; returns its status.
int check_list(const platform::NativeString& list_path, unsigned workers) {
  const std::string shown_list = platform::shown_name(list_path);
  auto read = read_list(list_path);
  if (read.index() == 1) {
    tell("cannot read the list " + shown_list + ": " + std::get<1>(read));
    return WRONG_USE;
  }
  std::string_view text = std::get<0>(read);
  // Editors on Windows may put a byte-order mark in front of UTF-8 text.
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }

  std::vector<ListedImage> images;
  CheckCounts counts;
  bool opened = false;  // made by this program: it opens with its mark and closes with its count
  std::optional<std::uint64_t> closed_with;
  std::uint64_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    const ListLine parsed = parse_list_line(line);
    if (std::holds_alternative<BlankLine>(parsed)) {
      continue;
    }
    const bool misplaced = closed_with.has_value() ||
                           (std::holds_alternative<OpeningLine>(parsed) && (line_number != 1)) ||
                           (std::holds_alternative<ClosingLine>(parsed) && !opened);
    if (std::holds_alternative<MalformedLine>(parsed) || misplaced) {
      tell(shown_list + ":" + std::to_string(line_number) + ": not a line of a list");
      ++counts.malformed;
    } else if (std::holds_alternative<OpeningLine>(parsed)) {
      opened = true;
    } else if (const auto* closing = std::get_if<ClosingLine>(&parsed)) {
      closed_with = closing->images;
    } else {
      images.push_back(std::get<ListedImage>(parsed));
    }
  }

  // Names that are not rooted: in the list's own folder for a list made by this program, which
  // so moves with its collection; in the current folder for one made by the earlier script, as
  // that script looked them up.
  const platform::NativeString base = opened ? folder_part(list_path) : platform::NativeString();
  ReportChannel& output = ReportChannel::instance();
  in_order_on_workers<HashedImage>(
      images.size(), workers,
      [&](std::size_t i) {
        const std::optional<platform::NativeString> name = platform::native_name(images[i].name);
        if (!name) {
          return HashedImage{HashedImage::Outcome::failed,
                             {},
                             read_invalid_data_message("the name is not valid UTF-8")};
        }
        return hash_image(platform::is_rooted_path(*name) ? *name : joined_path(base, *name));
      },
      [&](std::size_t i, const HashedImage& image) {
        std::string verdict;
        switch (image.outcome) {
          case HashedImage::Outcome::missing:
            verdict = "MISSING";
            ++counts.missing;
            break;
          case HashedImage::Outcome::failed:
            verdict = "FAILED: " + image.message;
            ++counts.failed;
            break;
          case HashedImage::Outcome::hashed:
            if (lowercase_hex(image.result.digest) == images[i].digest &&
                image.result.first_sample == images[i].first_sample) {
              verdict = "OK";
              ++counts.ok;
            } else {
              verdict = "DIFFERS";
              ++counts.differs;
            }
            break;
        }
        output.print_line(images[i].name + ": " + verdict + "\n");
      });

  bool whole = true;
  if (images.empty()) {
    tell(shown_list + ": the list holds no image: nothing was checked");
    whole = false;
  } else if (opened && !closed_with) {
    tell(shown_list + ": the list is cut short: its closing count of images is missing");
    whole = false;
  } else if (closed_with && *closed_with != images.size()) {
    tell(shown_list + ": the list closes with a count of " +
         plural(*closed_with, "image", "images") + " but holds " + std::to_string(images.size()));
    whole = false;
  }
  std::string summary = shown_list + ": " + plural(images.size(), "image", "images") + ": " +
                        std::to_string(counts.ok) + " OK, " + std::to_string(counts.differs) +
                        " DIFFERS, " + std::to_string(counts.missing) + " MISSING, " +
                        std::to_string(counts.failed) + " FAILED";
  if (counts.malformed > 0) {
    summary += "; " + plural(counts.malformed, "malformed line", "malformed lines");
  }
  tell(summary);
  return whole && counts.ok == images.size() && counts.malformed == 0 ? ALL_WELL
                                                                      : SOME_IMAGE_NOT_WELL;
}

int check_lists(const Options& options) {
  int status = ALL_WELL;
  for (const platform::NativeString& list : options.operands) {
    status = std::max(status, check_list(list, options.workers));
  }
  return status;
}

}  // namespace

int run_list(const std::vector<platform::NativeString>& arguments) {
  if (arguments.size() < 2) {
    return wrong_use("make or check?");
  }
  const bool make = arguments[1] == native("make");
  if (!make && arguments[1] != native("check")) {
    return wrong_use("unknown command " + platform::shown_name(arguments[1]) + ": make or check?");
  }
  Options options;
  if (const std::optional<std::string> wrong = parse_options(arguments, make, options)) {
    return wrong_use(*wrong);
  }
  if (options.operands.empty()) {
    return wrong_use(make ? "make needs a file or folder" : "check needs a list");
  }
  try {
    // Before the workers: the library sets itself up once, on one thread.
    start_sha1();
    return make ? make_list(options) : check_lists(options);
  } catch (const FatalFailure& failure) {
    tell(failure.message());
    ReportChannel::instance().flush_at_exit();
    return SOME_IMAGE_NOT_WELL;
  }
}

}  // namespace korvastel::list
