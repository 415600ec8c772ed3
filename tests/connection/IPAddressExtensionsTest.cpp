/*
 * Checks that a 32-bit IPv4 address prints as dotted decimal with its high byte first and no
 * padding, so 0x0A00FF09 gives 10.0.255.9.
 */
#include <gtest/gtest.h>

#include "connection/IPAddressExtensions.h"

namespace {

TEST(IPAddressExtensionsTest, DottedQuadMostSignificantByteFirst) {
  struct Case {
    uint32_t ip;
    const char* text;
  };
  for (const Case c : {Case{0x7F000001u, "127.0.0.1"}, Case{0, "0.0.0.0"}, Case{0xFFFFFFFFu, "255.255.255.255"},
                       Case{0x0A00FF09u, "10.0.255.9"}, Case{0xC0A80164u, "192.168.1.100"}}) {
    EXPECT_EQ(IPAddressExtensions::ToString(c.ip), c.text);
  }
}

}  // namespace
