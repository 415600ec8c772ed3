#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "server/ClientSession.h"

namespace {

TEST(ClientSessionTest, PacketNumbersCompareOnTheirCircleOfOneTo32767) {
  struct Case {
    int16_t number;
    int16_t last;
    bool newer;
  };
  const Case cases[] = {
      {1, 0, true},                                                               // the first packet after a (re)start
      {5, 4, true},       {4, 5, false},       {7, 7, false},  {1, 32767, true},  // the wrap goes on at 1
      {32767, 1, false},                                        // ...so the number before the wrap is older
      {200, 32700, true}, {32700, 200, false}, {-1, 5, false},  // the disconnect request carries no number
      {0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " after " + std::to_string(c.last));
    EXPECT_EQ(devserver::IsNewerPacketNumber(c.number, c.last), c.newer);
  }
}

TEST(ClientSessionTest, ClientTextCannotStartAConsoleLineOfItsOwn) {
  EXPECT_EQ(devserver::PrintableText("hi\nready port=1 hub=2\r\t\x7f"), "hi?ready port=1 hub=2???");
  EXPECT_EQ(devserver::PrintableText("Grüße, 世界"), "Grüße, 世界");
}

}  // namespace
