#include "wire/WireCommands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome Command(const std::string& command, const std::string& function, const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  int code = 0;
  if (command == "hash") code = WireCommands::Hash(arguments, out, err);
  if (command == "unpack") code = WireCommands::Unpack(function, arguments, out, err);
  if (command == "pack") code = WireCommands::Pack(function, arguments, out, err);
  return {code, out.str(), err.str()};
}

TEST(WireCommandsTest, HashPrintsOneSignedLinePerText) {
  const Outcome run = Command("hash", "", {"", "Interactives/GameRooms/Door", "\xC3\xA9"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "371857150\n-755910253\n372029253\n");
}

TEST(WireCommandsTest, UnpackAndPackPrintResults) {
  struct Case {
    std::string command;
    std::string function;
    std::vector<std::string> arguments;
    std::string out;
  };
  const Case cases[] = {
      {"unpack", "Unpack16Q", {"32767"}, "0\n"},
      {"unpack", "Unpack14R", {"0", "256"}, "-256\n"},
      {"unpack", "Unpack16", {"19772", "-3.5", "7.25"}, "-0.256710052\n"},  // nine significant digits
      {"unpack", "Unpack12Signed", {"0x800", "2047"}, "-2048\n"},          // hex codes
      {"unpack", "Unpack7Qmin", {"0"}, "-0.707106769\n"},
      {"unpack", "Unpack8", {"255", "0", "1"}, "1\n"},
      {"pack", "Pack16Q", {"-1.5"}, "0\n"},
      {"pack", "Pack16Q", {"1e0"}, "65534\n"},
      {"pack", "Pack16", {"9", "-8", "8"}, "65535\n"},
      {"pack", "Pack16", {"0.5", "0", "1", "1"}, "32767\n"},  // the form with the reciprocal
      {"pack", "Pack8", {"0.1", "0", "0.1"}, "255\n"},
      {"pack", "Pack8R", {"0", "1", "0.5"}, "127\n"},
      {"pack", "Pack12Exclusive", {"10", "0", "10"}, "4096\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.function);
    const Outcome run = Command(c.command, c.function, c.arguments);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(WireCommandsTest, BadInputIsAUsageError) {
  struct Case {
    std::string command;
    std::string function;
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {"unpack", "Unpack17", {"1"}, "unknown function 'Unpack17'"},
      {"unpack", "Pack16Q", {"1"}, "unknown function 'Pack16Q'"},  // encoders are not decoders
      {"pack", "Unpack16Q", {"1"}, "unknown function 'Unpack16Q'"},
      {"unpack", "Unpack16", {"1"}, "Unpack16 CODE min max"},
      {"pack", "Pack8", {"1"}, "Pack8 VALUE min max oo_max_minis_min"},  // both forms listed
      {"unpack", "Unpack16Q", {}, "missing CODE"},
      {"unpack", "Unpack8Q", {"256"}, "bad code '256'"},  // beyond the byte field
      {"unpack", "Unpack16Q", {"65536"}, "bad code '65536'"},
      {"unpack", "Unpack16Q", {"-1"}, "bad code '-1'"},
      {"unpack", "Unpack16Q", {"12x"}, "bad code '12x'"},
      {"unpack", "Unpack16Q", {"0x"}, "bad code '0x'"},
      {"unpack", "Unpack16R", {"1", "wide"}, "bad number 'wide'"},
      {"pack", "Pack16Q", {"1.5.2"}, "bad number '1.5.2'"},
      {"pack", "Pack16Q", {""}, "bad number ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.function + " " + c.message);
    const Outcome run = Command(c.command, c.function, c.arguments);
    EXPECT_EQ(run.code, WireCommands::UsageError);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
