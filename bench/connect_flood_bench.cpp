// Memory of the dev server under a flood of ConnectRequests on its plain UDP port, each from a source
// endpoint of its own (as forged addresses would be) and never confirmed. The server runs as a child
// process; this one binds a fresh loopback address (127.1.x.y) per request, so no two requests share
// an endpoint. Prints the server's resident memory before the flood and after each step of it, and the
// datagrams its UDP listener received. Run a release build for real figures.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/transport/PacketFormat.h"
#include "server/DevServerProcess.h"
#include "support/TempDir.h"

namespace {

namespace transport = engine::transport;

constexpr int kCheckpoints[] = {5000, 10000, 20000, 40000};
// Requests per burst, then a pause: the server drains its socket every millisecond or so, and a burst
// this size fits the default socket receive buffer, so the figures are not those of a lossy flood.
constexpr int kBurst = 100;
constexpr auto kPause = std::chrono::milliseconds(2);
// Long enough for the server to take in the last burst before its memory is read.
constexpr auto kSettle = std::chrono::milliseconds(300);

double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;  // the line gives kB
  }
  return -1;
}

// The "received=" count of the server's "listener udp" line, from a fresh list.
long UdpReceived(test_support::DevServerProcess& server) {
  const size_t before = server.LinesStartingWith("listener udp ").size();
  server.Send("list");
  for (int i = 0; i < 200; ++i) {
    server.Poll();
    const auto lines = server.LinesStartingWith("listener udp ");
    if (lines.size() > before) return std::stol(test_support::LineField(lines.back(), "received"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// One ConnectRequest with its own token from the `index`-th source address.
bool SendRequest(int index, uint16_t port) {
  std::vector<uint8_t> request;
  transport::PutHeader(request, transport::PacketKind::ConnectRequest, 0x1000000u + static_cast<uint32_t>(index), 0);
  transport::PutU32(request, transport::kProtocolId);
  request.resize(transport::kConnectRequestSize, 0);

  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr =
      htonl(0x7F010000u + 256u * static_cast<uint32_t>(index / 250) + static_cast<uint32_t>(index % 250 + 1));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool sent = ::bind(s, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
                    ::sendto(s, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
                        static_cast<ssize_t>(request.size());
  ::close(s);
  return sent;
}

}  // namespace

int main() {
  test_support::TempDir folder;
  test_support::DevServerProcess server;
  const std::vector<std::string> args{"--port", "0", "--hub-port", "0", "--data-dir", (folder / "server").string()};
  if (!server.Start(VANTREL_DEVSERVER_PATH, args, folder / "stderr.txt")) {
    std::fprintf(stderr, "vantrel-devserver did not start:\n%s\n", server.StderrTail().c_str());
    return 1;
  }
  std::this_thread::sleep_for(kSettle);
  const double start = ResidentMiB(server.pid());
  std::printf("connect_flood_bench: unconfirmed ConnectRequests to the dev server's UDP port\n");
  std::printf("  %6s  %10s  %9s  %10s\n", "sent", "received", "RSS MiB", "growth MiB");
  std::printf("  %6d  %10ld  %9.1f  %10.1f\n", 0, UdpReceived(server), start, 0.0);

  int sent = 0;
  for (const int checkpoint : kCheckpoints) {
    while (sent < checkpoint) {
      for (int i = 0; i < kBurst && sent < checkpoint; ++i, ++sent) {
        if (!SendRequest(sent, server.port)) {
          std::fprintf(stderr, "request %d could not be sent\n", sent);
          return 1;
        }
      }
      std::this_thread::sleep_for(kPause);
    }
    std::this_thread::sleep_for(kSettle);
    const double now = ResidentMiB(server.pid());
    std::printf("  %6d  %10ld  %9.1f  %10.1f\n", sent, UdpReceived(server), now, now - start);
    std::fflush(stdout);
  }
  return 0;
}
