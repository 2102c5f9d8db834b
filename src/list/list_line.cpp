/*
 * Writes the lines of a list and reads them back, so the two directions must change together.
 * parse_list_line() tries the special lines first and the three fields of an image last; what fits
 * none of them is a MalformedLine, never an exception. It judges a line by itself: whether the
 * line stands in its right place is for parse_list() to say.
 */
#include "list/list_line.h"

#include <charconv>

#include "base/hex_text.h"
#include "list/messages.h"
#include "report/report.h"

namespace korvastel::list {

namespace {

constexpr std::string_view SEPARATOR = "  ";
constexpr std::string_view CLOSING_LEAD = "# end of list: ";

// A decimal without sign, leading zeros (0 alone excepted) or anything around it, within 64 bits.
std::optional<std::uint64_t> plain_decimal(std::string_view text) {
  // from_chars would take "007" as 7, so leading zeros are refused before it runs.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number above 64 bits sets the error; "12x" sets none but stops at the x, which the second
  // test catches.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<ClosingLine> closing(std::string_view line) {
  if (!line.starts_with(CLOSING_LEAD)) {
    return std::nullopt;
  }
  line.remove_prefix(CLOSING_LEAD.size());
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> count = plain_decimal(line.substr(0, space));
  // The rest of the line is compared with what closing_line() would write for this count: "3
  // images" passes, "3 images more" does not. A change of wording there therefore changes what is
  // accepted here.
  if (!count || line != plural(*count, "image", "images")) {
    return std::nullopt;
  }
  return ClosingLine{*count};
}

}  // namespace

// The "+" of the start has to come from first_sample_text(), as parse_list_line() refuses a start
// without it.
std::string image_line(const KorvastelResult& result, std::string_view name) {
  return lowercase_hex(result.digest) + std::string(SEPARATOR) + first_sample_text(result) +
         std::string(SEPARATOR) + std::string(name) + "\n";
}

// Here the "+" is added by hand, since parsing took it off. A digest read in upper case goes out
// in lower case.
std::string image_line(const ListedImage& image) {
  return image.digest + std::string(SEPARATOR) + "+" + std::to_string(image.first_sample) +
         std::string(SEPARATOR) + image.name + "\n";
}

std::string closing_line(std::uint64_t images) {
  return std::string(CLOSING_LEAD) + plural(images, "image", "images") + "\n";
}

ListLine parse_list_line(std::string_view line) {
  // Takes off one carriage return, so that a list saved with Windows line ends does not get it as
  // the last character of each name.
  if (line.ends_with('\r')) {
    line.remove_suffix(1);
  }
  if (line.find_first_not_of(" \t") == std::string_view::npos) {
    return BlankLine{};
  }
  // LIST_OPENING ends with a line feed, which the line given here no longer has.
  if (line == LIST_OPENING.substr(0, LIST_OPENING.size() - 1)) {
    return OpeningLine{};
  }
  if (const std::optional<ClosingLine> count = closing(line)) {
    return *count;
  }
  // "<digest>  <start>  <name>": the first two separators end the first two fields; the name
  // is all that follows, two spaces of its own included. A name holds no NUL: no path does.
  const std::size_t first = line.find(SEPARATOR);
  if (first == std::string_view::npos) {
    return MalformedLine{};
  }
  // Searching from behind the first separator keeps the fields apart. With "  +0  a  b.cue" after
  // the digest, the start is "+0" and the name is "a  b.cue".
  const std::size_t second = line.find(SEPARATOR, first + SEPARATOR.size());
  if (second == std::string_view::npos) {
    return MalformedLine{};
  }
  const std::string_view digest = line.substr(0, first);
  const std::string_view start =
      line.substr(first + SEPARATOR.size(), second - first - SEPARATOR.size());
  const std::string_view name = line.substr(second + SEPARATOR.size());
  // Two hexadecimal digits for each byte of a SHA-1 digest: 2 * 20 = 40.
  if (digest.size() != 2 * SHA1_DIGEST_BYTES ||
      digest.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos ||
      !start.starts_with('+') || name.empty() || name.find('\0') != std::string_view::npos) {
    return MalformedLine{};
  }
  const std::optional<std::uint64_t> first_sample = plain_decimal(start.substr(1));
  if (!first_sample) {
    return MalformedLine{};
  }
  ListedImage image{std::string(digest), *first_sample, std::string(name)};
  // One spelling for each digest, because match_images() looks it up by the text that
  // lowercase_hex() gives.
  for (char& c : image.digest) {
    if (c >= 'A' && c <= 'F') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return image;
}

}  // namespace korvastel::list
