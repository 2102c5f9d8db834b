// The name patterns that choose a folder walk's images (--name, and the defaults).
#include "list/image_names.h"

#include <gtest/gtest.h>

#include "platform/file_names.h"

namespace korvastel::list {
namespace {

using platform::native_ascii;

TEST(ImageNames, PatternsMatchAsFileNameWildcardsDo) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"disc.img", "*.img", true},
      {"DISC.IMG", "*.img", true},  // either case, as on Windows
      {"disc.img.txt", "*.img", false},
      {"disc.img", "*.im", false},
      {".img", "*.img", true},
      {"a.b.img", "*.img", true},
      {"track 01.bin", "track ??.bin", true},
      {"track 1.bin", "track ??.bin", false},
      {"aXbXc", "a*b*c", true},
      {"aXbXd", "a*b*c", false},
      {"abc", "*", true},
      {"abc", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches_pattern(native_ascii(c.name), native_ascii(c.pattern)), c.matches)
        << c.name << " against " << c.pattern;
  }
}

TEST(ImageNames, TheDefaultsAreTheDiscImageSuffixesInEitherCase) {
  const auto defaults = default_image_patterns();
  for (const char* image : {"a.bin", "a.img", "a.iso", "a.raw", "a.scram", "A.ISO"}) {
    EXPECT_TRUE(matches_any(native_ascii(image), defaults)) << image;
  }
  // The suffix must be the name's last one: "a.img.xz" has an image's suffix inside it but ends in
  // another.
  for (const char* other : {"a.cue", "a.gdi", "a.txt", "a.img.xz"}) {
    EXPECT_FALSE(matches_any(native_ascii(other), defaults)) << other;
  }
}

}  // namespace
}  // namespace korvastel::list
