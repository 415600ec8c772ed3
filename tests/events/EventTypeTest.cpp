/*
 * Checks how event type codes turn into text for people to read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "events/EventType.h"

using namespace VantrelSync;

namespace {

TEST(EventTypeTest, CodesPrintAsEnumeratorNamesOrNumbers) {
  struct Case {
    int code;
    const char* name;
  };
  // The end marker 23 still prints its name; from 24 on there is no enumerator, so the number
  // itself is printed.
  for (const Case c : {Case{0, "LoadScene"}, Case{9, "ComponentSetProperty"}, Case{12, "ComponentInvokeMethodWithArgs"},
                       Case{21, "ComponentEnableWithPosition"}, Case{22, "TimeScale"}, Case{23, "CoreEventsCount"},
                       Case{24, "24"}, Case{200, "200"}, Case{255, "255"}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(EventTypeName(static_cast<uint8_t>(c.code)), c.name);
  }
  EXPECT_EQ(EventTypeName(EventType::Avatar), "Avatar");
}

}  // namespace
