#include "report/report.h"

#include <array>
#include <charconv>
#include <string_view>
#include <type_traits>

#include "base/hex_text.h"
#include "report/report_channel.h"

namespace korvastel {

namespace {

// A sign is always written, "+" for zero too; no padding, no grouping.
template <typename Integer>
std::string signed_decimal(Integer value) {
  std::array<char, 24> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  static_cast<void>(error);  // 24 characters hold every 64-bit value
  std::string text(digits.data(), end);
  if (std::is_unsigned_v<Integer> || value >= 0) {
    text.insert(text.begin(), '+');
  }
  return text;
}

}  // namespace

std::string digest_line(const KorvastelResult& result) {
  return "Korvastel Hash (SHA-1): " + lowercase_hex(result.digest) + "\n";
}

std::string first_sample_text(const KorvastelResult& result) {
  return signed_decimal(result.first_sample);
}

std::string start_offset_line(const KorvastelResult& result) {
  // The input's length in bytes fits 64 bits, so a sample's index is below 2^62: it fits a
  // signed value and the subtraction cannot overflow.
  const auto scram_offset = static_cast<std::int64_t>(result.first_sample) - SCRAM_LEAD_IN_SAMPLES;
  return "non-zero data start: " + first_sample_text(result) + " (" + signed_decimal(scram_offset) +
         " assuming .scram)\n";
}

void write_report(const KorvastelResult& result) {
  ReportChannel& channel = ReportChannel::instance();
  channel.print_line(digest_line(result));
  channel.print_line(start_offset_line(result));
}

}  // namespace korvastel
