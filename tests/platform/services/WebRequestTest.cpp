/*
 * Sends HTTP requests to a loopback server and checks what each one reports: result, status code,
 * error text, body and callback. A request is created, set up and sent, and then makes its
 * progress and delivers its callback in WebRequestService::Poll, so the cases drive it through
 * PollUntilDone or, for coroutines, through the engine's frames. The service keeps its state in
 * statics, which is why it is reset around each case. What really went over the wire is read back
 * from the server's record of requests.
 */
#include <chrono>
#include <thread>

#include "platform/core/Routine.h"
#include "platform/services/ServicesFixture.h"
#include "platform/services/WebRequest.h"
#include "support/EngineFixture.h"
#include "support/HttpTestServer.h"

namespace services_test {
namespace {

using namespace std::chrono_literals;
using engine::WebForm;
using engine::WebRequest;
using engine::WebRequestResult;
using engine::WebRequestService;
using support::HttpTestResponse;
using support::HttpTestServer;

// Upper bound on frames spent waiting for the loopback server; with the pause between frames this is
// far more than any answer (or one-second time-out) needs, so only a hung transfer runs out of frames.
constexpr int kMaxFrames = 30000;
// With 30000 frames this allows at least 30 seconds, well above the 5000 ms that the slowest
// answer here is held back.
constexpr auto kFramePause = 1ms;

// Polls as the frame loop would until the request is done or the frames run out.
bool PollUntilDone(const WebRequest& request) {
  for (int frame = 0; frame < kMaxFrames && !request.isDone(); ++frame) {
    WebRequestService::Poll();
    std::this_thread::sleep_for(kFramePause);
  }
  // A request can be done while its callback is still waiting, for example when Send refuses the
  // URL. The loop body then does not run at all, so this extra Poll is what delivers the callback.
  WebRequestService::Poll();
  return request.isDone();
}

class WebRequestTest : public ServicesTest {
 protected:
  // gtest calls TearDown before it destroys the fixture, so the services are reset while this
  // server still exists.
  HttpTestServer server;
};

TEST_F(WebRequestTest, GetReturnsTheBodyAndSendsTheHeaders) {
  // The answer is registered for the path alone, while the request adds a query. The server has to
  // match without the query and still record the full target.
  server.Respond("/list", HttpTestResponse{200, "VantrelSpace World List\nrow", "text/plain", {}, 0ms});
  auto request = WebRequest::Get(server.Url("/list?x=1"));
  request->timeout = 5;
  request->SetRequestHeader("X-Test", "yes");
  // The line break in this value would end the header and start a second one named Injected. The
  // checks at the end expect neither name to arrive, so the whole header is dropped, not just cut
  // at the break.
  request->SetRequestHeader("X-Bad", "a\r\nInjected: 1");
  int callbacks = 0;
  request->OnCompleted([&](WebRequest& done) {
    ++callbacks;
    EXPECT_TRUE(done.isDone());
  });
  // Send hands back the request itself, which lets the other cases chain Get and Send in one
  // expression.
  EXPECT_EQ(request->Send(), request);
  EXPECT_FALSE(request->isDone());
  ASSERT_TRUE(PollUntilDone(*request));

  EXPECT_EQ(request->result(), WebRequestResult::Success);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), "VantrelSpace World List\nrow");
  EXPECT_EQ(request->data().size(), request->text().size());
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->downloadProgress(), 1.0f);
  // PollUntilDone polls once more after the request is done, so a count of one also shows that a
  // later Poll does not repeat the callback.
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(WebRequestService::activeCount(), 0u);

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/list?x=1");
  // The server's record is looked up by lower-case names, whatever case the request used.
  EXPECT_EQ(seen[0].headers.at("x-test"), "yes");
  EXPECT_EQ(seen[0].headers.count("x-bad"), 0u);
  EXPECT_EQ(seen[0].headers.count("injected"), 0u);
}

TEST_F(WebRequestTest, ErrorStatusIsAProtocolErrorThatKeepsTheBody) {
  const std::vector<std::pair<int, std::string>> cases = {
      {404, "HTTP/1.1 404 Not Found"},
      {500, "HTTP/1.1 500 Internal Server Error"},
  };
  for (const auto& [status, error] : cases) {
    // Both rounds use the same path, so the second answer has to replace the first.
    server.Respond("/page", HttpTestResponse{status, "details", "text/plain", {}, 0ms});
    auto request = WebRequest::Get(server.Url("/page"))->Send();
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequestResult::ProtocolError) << status;
    EXPECT_EQ(engine::WebRequestResultName(request->result()), "ProtocolError");
    EXPECT_EQ(request->responseCode(), status);
    // The error text is the status line, so a caller can log it without building it from the code.
    EXPECT_EQ(request->error(), error);
    EXPECT_EQ(request->text(), "details");
  }
}

TEST_F(WebRequestTest, BodyThatCannotBeDecodedIsADataProcessingError) {
  // The status is 200 and the transfer itself succeeds. Only the promise of gzip is broken, so the
  // failure has to come from decoding, and the response code stays 200.
  server.Respond("/packed",
                 HttpTestResponse{200, "not gzip at all", "text/plain", {{"Content-Encoding", "gzip"}}, 0ms});
  auto request = WebRequest::Get(server.Url("/packed"))->Send();
  ASSERT_TRUE(PollUntilDone(*request));
  EXPECT_EQ(request->result(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(engine::WebRequestResultName(request->result()), "DataProcessingError");
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_FALSE(request->error().empty());
}

TEST_F(WebRequestTest, RefusedConnectionIsAConnectionError) {
  // The fixture's own server is listening, so the case needs a different port where nothing
  // answers. With no HTTP response there is no status, hence the code 0 below.
  const auto port = support::UnusedLoopbackPort();
  auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/")->Send();
  ASSERT_TRUE(PollUntilDone(*request));
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(engine::WebRequestResultName(request->result()), "ConnectionError");
  EXPECT_EQ(request->error(), "Couldn't connect to server");
  EXPECT_EQ(request->responseCode(), 0);
}

TEST_F(WebRequestTest, SlowAnswerTimesOut) {
  server.Respond("/slow", HttpTestResponse{200, "late", "text/plain", {}, 5000ms});
  auto request = WebRequest::Get(server.Url("/slow"));
  // One second against an answer held back for five. A time-out gives the same result value as a
  // refused connection, so only the error text tells them apart.
  request->timeout = 1;
  request->Send();
  ASSERT_TRUE(PollUntilDone(*request));
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->error(), "Timeout was reached");
}

TEST_F(WebRequestTest, MultipartPostCarriesFieldsAndFileParts) {
  server.Respond("/Stats", HttpTestResponse{200, "thanks", "text/plain", {}, 0ms});
  WebForm form;
  form.AddField("kind", "stats");
  // The field name is left empty here and the expected body shows it as "file". The blob below
  // gives neither file name nor type and is expected as "blob.dat" with application/octet-stream.
  form.AddBinaryData("", std::string_view("<DOVADEZEDEZ>a,b\n</DOVADEZEDEZ>"), "stats.csv",
                     "text/plain; charset=utf-8");
  form.AddBinaryData("blob", std::vector<std::uint8_t>{0x00, 0xff, 0x10});
  auto request = WebRequest::Post(server.Url("/Stats"), std::move(form))->Send();
  ASSERT_TRUE(PollUntilDone(*request));
  EXPECT_EQ(request->result(), WebRequestResult::Success);
  EXPECT_EQ(request->text(), "thanks");

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  // rfind with start position 0 can match only at the beginning, so this is a prefix test that
  // leaves the boundary value open.
  EXPECT_EQ(seen[0].headers.at("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
  const std::string& body = seen[0].body;
  for (const std::string& expected : {
           // The last entry passes the length 3 because its bytes begin with a zero, which would
           // otherwise end the string at once. Each part is compared up to its closing line break,
           // so a cut or padded body would not match.
           std::string("Content-Disposition: form-data; name=\"kind\"\r\n\r\nstats\r\n"),
           std::string("Content-Disposition: form-data; name=\"file\"; filename=\"stats.csv\"\r\n"
                       "Content-Type: text/plain; charset=utf-8\r\n\r\n<DOVADEZEDEZ>a,b\n</DOVADEZEDEZ>\r\n"),
           std::string("Content-Disposition: form-data; name=\"blob\"; filename=\"blob.dat\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n") +
               std::string("\0\xff\x10", 3) + "\r\n",
       }) {
    EXPECT_NE(body.find(expected), std::string::npos) << expected;
  }
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsAreFetched) {
  // "httpx" begins with the letters of an accepted scheme and one entry has no scheme at all, so
  // neither a loose prefix test nor an assumed default may let them through.
  const std::vector<std::string> cases = {
      "file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x", "127.0.0.1/list", "", "httpx://a",
  };
  for (const auto& url : cases) {
    auto request = WebRequest::Get(url);
    bool called = false;
    request->OnCompleted([&](WebRequest&) { called = true; });
    request->Send();
    // A refused URL is final as soon as Send returns. The callback still waits for the next Poll,
    // so code that registers it after Send, or is in the middle of its own setup, is not called
    // back early.
    EXPECT_TRUE(request->isDone()) << url;
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError) << url;
    EXPECT_EQ(request->error(), "Unsupported protocol") << url;
    EXPECT_FALSE(called);
    WebRequestService::Poll();
    EXPECT_TRUE(called) << url;
  }
  // A redirect cannot switch to another scheme either.
  server.Respond("/moved", HttpTestResponse{302, "", "text/plain", {{"Location", "file:///etc/passwd"}}, 0ms});
  // The first hop is plain HTTP and is really sent. The refusal happens when the redirect is
  // followed, so it needs polling, unlike the cases above.
  auto redirected = WebRequest::Get(server.Url("/moved"))->Send();
  ASSERT_TRUE(PollUntilDone(*redirected));
  EXPECT_EQ(redirected->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(redirected->error(), "Unsupported protocol");
}

TEST_F(WebRequestTest, AbortAndShutdownEndRunningTransfers) {
  server.Respond("/slow", HttpTestResponse{200, "late", "text/plain", {}, 5000ms});
  auto aborted = WebRequest::Get(server.Url("/slow"))->Send();
  bool called = false;
  aborted->OnCompleted([&](WebRequest&) { called = true; });
  // One Poll passes first, so Abort meets a request that has already been polled. The five-second
  // delay keeps it from finishing by itself.
  WebRequestService::Poll();
  aborted->Abort();
  EXPECT_TRUE(aborted->isDone());
  EXPECT_EQ(aborted->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(aborted->error(), "Request aborted");
  // Abort sets the result at once but leaves the callback to this Poll, the same order as for a
  // refused URL.
  WebRequestService::Poll();
  EXPECT_TRUE(called);

  auto running = WebRequest::Get(server.Url("/slow"))->Send();
  WebRequestService::Poll();
  EXPECT_EQ(WebRequestService::activeCount(), 1u);
  // Shutdown has to finish the request without another Poll, otherwise whoever waits on it would
  // wait for good.
  WebRequestService::Shutdown();
  EXPECT_EQ(WebRequestService::activeCount(), 0u);
  EXPECT_TRUE(running->isDone());
}

// Routines wait for requests while the engine runs its frames on a manual clock.
class WebRequestRoutineTest : public test_support::EngineTest {
 protected:
  // The reset sits in the constructor and destructor because this fixture builds on EngineTest,
  // not ServicesTest. The destructor body runs before the server member and the base class are
  // destroyed.
  WebRequestRoutineTest() { ResetServices(); }
  ~WebRequestRoutineTest() override { ResetServices(); }

  HttpTestServer server;
};

// Adds no behaviour; it only gives the coroutine a component that owns it.
struct Fetcher : engine::MonoBehaviour {};

// Awaits one request by reference and one by pointer, as game routines do.
engine::Routine FetchInTurn(std::string url, std::vector<std::string>& seen) {
  // The coroutine outlives the call that created it, so the URL is taken by value. `seen` is a
  // reference, and the caller has to keep that vector alive until the routine ends.
  auto list = WebRequest::Get(std::move(url));
  list->timeout = 5;
  list->Send();
  co_await *list;
  seen.push_back(list->text());
  auto refused = WebRequest::Get("ftp://127.0.0.1/list")->Send();
  // This request is already done when it is awaited, so the wait must not depend on a completion
  // still to come.
  co_await refused.get();
  seen.push_back(refused->error());
}

TEST_F(WebRequestRoutineTest, RoutineResumesWhenTheFramePollCompletesItsRequest) {
  server.Respond("/list", HttpTestResponse{200, "VantrelSpace World List", "text/plain", {}, 0ms});
  auto* owner = static_cast<Fetcher*>(engine::GameObject::Create("Fetcher")->AddComponent(std::make_unique<Fetcher>()));
  Frame();
  std::vector<std::string> seen;
  const auto running = owner->StartCoroutine(FetchInTurn(server.Url("/list"), seen));
  EXPECT_TRUE(seen.empty());
  // Nothing here calls WebRequestService::Poll directly, so the routine can only finish if the
  // engine's frame does the polling.
  for (int frame = 0; frame < kMaxFrames && running.isRunning(); ++frame) {
    Frame();
    std::this_thread::sleep_for(kFramePause);
  }
  EXPECT_FALSE(running.isRunning());
  EXPECT_EQ(seen, (std::vector<std::string>{"VantrelSpace World List", "Unsupported protocol"}));
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace services_test
