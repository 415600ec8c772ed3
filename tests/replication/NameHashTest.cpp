#include <gtest/gtest.h>

#include <string_view>

#include "replication/NameHash.h"

namespace {

using namespace std::string_view_literals;

// Expected values worked out from the definition: two lanes seeded 5381 over the UTF-16 units,
// combined as lane1 + lane2 * 1566083941 modulo 2^32.
TEST(NameHashTest, KnownValues) {
  struct Case {
    std::string_view utf8;
    std::u16string_view utf16;
    int32_t hash;
  };
  const Case cases[] = {
      {""sv, u""sv, 371857150},
      {"a"sv, u"a"sv, 372029373},  // only the first lane moves
      {"ab"sv, u"ab"sv, 1093630535},
      {"abc"sv, u"abc"sv, 1099313834},
      {"Interactives/GameRooms/Door"sv, u"Interactives/GameRooms/Door"sv, -755910253},  // negative as signed
      {"\xC3\xA9"sv, u"\u00E9"sv, 372029253},                                           // two UTF-8 bytes, one unit
      {"\xF0\x9F\x98\x80"sv, u"\U0001F600"sv, 1126268081},  // one code point, a surrogate pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(NameHash(c.utf8), c.hash);
    EXPECT_EQ(NameHash(c.utf16), c.hash);
  }
}

TEST(NameHashTest, UnitZeroEndsTheText) {
  EXPECT_EQ(NameHash("a\0bc"sv), NameHash("a"sv));
  EXPECT_EQ(NameHash(u"a\0bc"sv), NameHash(u"a"sv));
  EXPECT_EQ(NameHash("ab\0c"sv), NameHash("ab"sv));  // the stop falls on the first lane
}

TEST(NameHashTest, MalformedUtf8HashesAsReplacementCharacters) {
  struct Case {
    std::string_view utf8;
    std::u16string_view same;
  };
  const Case cases[] = {
      {"x\xFFy"sv, u"x\uFFFDy"sv},                  // invalid lead byte
      {"x\xC3"sv, u"x\uFFFD"sv},                    // sequence cut at the end
      {"\xC0\xAF"sv, u"\uFFFD\uFFFD"sv},            // overlong form: each byte replaced
      {"\xED\xA0\x80"sv, u"\uFFFD\uFFFD\uFFFD"sv},  // encoded surrogate
      {"\xE2\x82x"sv, u"\uFFFD\uFFFDx"sv},          // bad continuation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    EXPECT_EQ(NameHash(c.utf8), NameHash(c.same));
  }
}

}  // namespace
