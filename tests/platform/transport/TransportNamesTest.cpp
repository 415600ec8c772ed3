/*
 * Pins down the text forms of the transport layer: addresses parsed and printed, and the names of
 * disconnect reasons and status codes. The tests are tables of input and expected result, so a new
 * case is usually one more row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/transport/DisconnectReason.h"
#include "platform/transport/Endpoint.h"
#include "platform/transport/StatusCode.h"

namespace engine::transport {
namespace {

TEST(EndpointTest, ParsesOnlyDottedDecimalIpv4) {
  struct Case {
    const char* text;
    std::optional<uint32_t> address;
  };
  const Case cases[] = {
      {"127.0.0.1", 0x7F000001u},
      {"0.0.0.0", 0u},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"10.0.0.017", 0x0A000011u},
      {"256.0.0.1", {}},
      {"1.2.3", {}},
      {"1.2.3.4.5", {}},
      {"1.2.3.4 ", {}},
      {"-1.2.3.4", {}},
      {"1..3.4", {}},
      {"0x7f.0.0.1", {}},
      {"localhost", {}},
      {"", {}},
      {"1.2.3.1000", {}},
  };
  for (const auto& c : cases) {
    const auto parsed = Endpoint::Parse(c.text, 7777);
    // Stops the test on a mismatch, so the dereference of c.address below is reached only when
    // both sides hold a value.
    ASSERT_EQ(parsed.has_value(), c.address.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->address, *c.address) << c.text;
      EXPECT_EQ(parsed->port, 7777);
    }
  }
}

TEST(EndpointTest, PrintsMostSignificantByteFirst) {
  // 0xC0, 0xA8, 0x01 and 0x02 are 192, 168, 1 and 2.
  EXPECT_EQ((Endpoint{0xC0A80102u, 80}).ToString(), "192.168.1.2:80");
  EXPECT_EQ(Endpoint::Loopback(7777).AddressText(), "127.0.0.1");
  EXPECT_EQ((Endpoint{0, 0}).ToString(), "0.0.0.0:0");
}

TEST(TransportNamesTest, ReasonAndStatusNamesAreWhatTheClientPrints) {
  // Unassigned codes, both in a gap (4) and at the top of the byte range (255), must give
  // "Unknown".
  const std::pair<int, const char*> reasons[] = {
      {0, "Default"},
      {1, "Timeout"},
      {2, "MaxConnectionAttempts"},
      {3, "ClosedByRemote"},
      {6, "AuthenticationFailure"},
      {7, "ProtocolError"},
      {9, "HostNotFound"},
      {4, "Unknown"},
      {255, "Unknown"},
  };
  for (const auto& [code, name] : reasons) EXPECT_EQ(DisconnectReasonName(static_cast<uint8_t>(code)), name);
  // The same holds for statuses: -2 lies in a gap and 5 is positive, and both must be "Unknown".
  const std::pair<int, const char*> statuses[] = {
      {0, "Success"},
      {-1, "NetworkIdMismatch"},
      {-3, "NetworkStateMismatch"},
      {-4, "NetworkPacketOverflow"},
      {-5, "NetworkSendQueueFull"},
      {-7, "NetworkSendHandleInvalid"},
      {-9, "NetworkSocketError"},
      {-10, "NetworkArgumentMismatch"},
      {-2, "Unknown"},
      {5, "Unknown"},
  };
  for (const auto& [code, name] : statuses) EXPECT_EQ(StatusCodeName(code), name);
}

}  // namespace
}  // namespace engine::transport
