/*
 * Checks where log messages go: into captures, which record them in memory while they exist, and
 * into a log file that is appended to. Captures can be nested, and each keeps its own list. The
 * file version of a message is stamped and made harmless to display, while captures keep the text
 * exactly as logged. Parsing of level names is covered as well.
 */
#include <fstream>
#include <sstream>

#include "platform/services/LogCapture.h"
#include "platform/services/ServicesFixture.h"

namespace services_test {
namespace {

using engine::Debug;
using engine::LogCapture;
using engine::LogLevel;

// A file that cannot be opened reads as empty text.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DebugTest : public ServicesTest {};

TEST_F(DebugTest, CaptureRecordsLevelsAndTextWhileItLives) {
  Debug::Log("before any capture");
  {
    LogCapture capture;
    Debug::Log("hello info");
    Debug::LogWarning("careful");
    Debug::LogError("broken: hello");
    const auto lines = capture.lines();
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(lines[2].text, "broken: hello");
    EXPECT_FALSE(capture.Contains("before any capture"));
    // Counts messages of any level that contain the text: the info line and the error line.
    EXPECT_EQ(capture.Count("hello"), 2u);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "hello"));
    EXPECT_FALSE(capture.Contains(LogLevel::Warning, "hello"));
    capture.Clear();
    EXPECT_TRUE(capture.lines().empty());
  }
  LogCapture later;
  Debug::Log("after");
  // A new capture starts empty, so it holds neither the earlier message nor what the first capture
  // saw.
  EXPECT_EQ(later.lines().size(), 1u);
}

TEST_F(DebugTest, NestedCapturesAllRecordAndDetachIndependently) {
  LogCapture outer;
  {
    LogCapture inner(LogCapture::Echo);
    Debug::Log("both see this");
    EXPECT_TRUE(inner.Contains("both see this"));
  }
  Debug::Log("only outer");
  // The message reached both captures but must appear only once in the outer one, also after the
  // inner has gone.
  EXPECT_EQ(outer.Count("both see this"), 1u);
  EXPECT_TRUE(outer.Contains("only outer"));
}

TEST_F(DebugTest, LogFileAppendsOneStampedLinePerMessageAndDefusesControlText) {
  const auto file = temp / "client.log";
  // Text from an earlier run has to survive, which shows that the file is appended to.
  temp.Write("client.log", "earlier run\n");
  ASSERT_TRUE(Debug::SetLogFile(file));
  LogCapture quiet;
  Debug::Log("first");
  // The second line imitates a log entry. In the file it is indented by four spaces, so it cannot
  // pass for an entry of its own, and the escape byte is written out as the text \x1b.
  Debug::LogError("second\n2024-01-01 00:00:00.000 [info] forged\x1b[2J");
  // An empty path ends logging to the file, so the next message must not reach it.
  Debug::SetLogFile({});
  Debug::Log("not in the file");

  std::istringstream lines(ReadAll(file));
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], "earlier run");
  EXPECT_NE(all[1].find("[info] first"), std::string::npos);
  EXPECT_NE(all[2].find("[error] second"), std::string::npos);
  EXPECT_EQ(all[1].substr(0, 2), "20");  // starts with the date
  EXPECT_EQ(all[3], "    2024-01-01 00:00:00.000 [info] forged\\x1b[2J");
  // Captures keep the message as logged.
  EXPECT_TRUE(quiet.Contains("forged\x1b[2J"));
}

TEST_F(DebugTest, UnopenableLogFileIsReported) {
  LogCapture capture;
  temp.Write("plain-file", "");
  // A plain file stands where a folder is needed, so opening fails whatever the permissions are.
  EXPECT_FALSE(Debug::SetLogFile(temp / "plain-file" / "client.log"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot open the log file"));
}

TEST_F(DebugTest, ParseLevel) {
  // Case is ignored and "warn" is accepted for Warning. Unknown or empty text gives no level
  // instead of a default.
  const std::vector<std::pair<std::string, std::optional<LogLevel>>> cases = {
      {"info", LogLevel::Info},   {"WARNING", LogLevel::Warning}, {"warn", LogLevel::Warning},
      {"Error", LogLevel::Error}, {"debug", std::nullopt},        {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Debug::ParseLevel(text), expected) << text;
}

}  // namespace
}  // namespace services_test
