/*
 * Moves datagrams between non-blocking IPv4 sockets and link events. Bind sets serverSocket_,
 * which Poll reads only once Listen has been called, while Open gives a remote its own connected
 * socket in clientLinks_. Send uses that socket when the link has one and otherwise takes the
 * address out of the link id. Events raised between polls wait in pending_; Poll hands them out
 * before it reads the sockets, so Opened comes ahead of the link's first data.
 */
#include "platform/transport/UdpInterface.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/services/Debug.h"

namespace engine::transport {
namespace {

// Enough for a busy server frame; anything beyond waits in the socket buffer for the next Poll so a
// flood cannot starve the frame.
constexpr int kMaxDatagramsPerPoll = 512;

sockaddr_in ToSockaddr(const Endpoint& e) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(e.address);
  a.sin_port = htons(e.port);
  return a;
}

Endpoint FromSockaddr(const sockaddr_in& a) { return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)}; }

// Asks the kernel, so a socket bound to port 0 shows the port it was really given.
Endpoint SocketName(int socket) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0) return {};
  return FromSockaddr(a);
}

bool IsPeerError(int error) {
  return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

// The floor of 1 keeps a zero or negative setting from becoming an empty or enormous size_t.
// maxPayload_ is declared ahead of buffer_, so it is set when buffer_ is sized.
UdpInterface::UdpInterface(const NetworkSettings& settings)
    : maxPayload_(static_cast<size_t>(std::max(settings.maxMessageSize, 1))),
      pathMtuDiscovery_(settings.pathMtuDiscovery),
      buffer_(maxPayload_ + 1) {}

UdpInterface::~UdpInterface() {
  if (serverSocket_ >= 0) ::close(serverSocket_);
  for (auto& [link, client] : clientLinks_) ::close(client.socket);
}

int UdpInterface::NewSocket() {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) {
    Debug::LogError("UDP: cannot create a socket: " + ErrorText(errno));
    return -1;
  }
  // Without discovery the kernel never sets "don't fragment", so a path with a small MTU still
  // carries our datagrams instead of silently dropping them.
  const int mtuMode = pathMtuDiscovery_ ? IP_PMTUDISC_WANT : IP_PMTUDISC_DONT;
  setsockopt(s, IPPROTO_IP, IP_MTU_DISCOVER, &mtuMode, sizeof mtuMode);
  return s;
}

bool UdpInterface::Bind(const Endpoint& local) {
  if (serverSocket_ >= 0) return false;
  const int s = NewSocket();
  if (s < 0) return false;
  const sockaddr_in a = ToSockaddr(local);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    Debug::LogError("UDP: cannot bind " + local.ToString() + ": " + ErrorText(errno));
    ::close(s);
    return false;
  }
  serverSocket_ = s;
  return true;
}

bool UdpInterface::Listen() {
  // UDP has no listening state in the kernel; the flag only decides whether Poll reads the server
  // socket.
  listening_ = serverSocket_ >= 0;
  return listening_;
}

Endpoint UdpInterface::localEndpoint() const {
  if (serverSocket_ >= 0) return SocketName(serverSocket_);
  if (!clientLinks_.empty()) return SocketName(clientLinks_.begin()->second.socket);
  return {};
}

LinkId UdpInterface::Open(const Endpoint& remote) {
  const LinkId link = DatagramLink(remote);
  // Reopening a remote gives the same id, so the old socket and its undelivered events must go, or
  // a stale Failed would look like this attempt's.
  Close(link);
  const int s = NewSocket();
  const sockaddr_in a = ToSockaddr(remote);
  if (s < 0 || ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    // Saved before close and the log call, either of which may change errno.
    const int error = errno;
    if (s >= 0) ::close(s);
    Debug::LogWarning("UDP: cannot open " + remote.ToString() + ": " + ErrorText(error));
    LinkEvent failed = MakeLinkEvent(LinkEventType::Failed, link, remote);
    failed.retryable = IsPeerError(error);
    failed.reason = failed.retryable ? DisconnectReason::Default : DisconnectReason::HostNotFound;
    pending_.push_back(std::move(failed));
    return link;
  }
  clientLinks_[link] = {s, remote};
  pending_.push_back(MakeLinkEvent(LinkEventType::Opened, link, remote));
  return link;
}

void UdpInterface::Close(LinkId link) {
  // Runs even without a map entry, because a failed Open leaves only its queued event.
  std::erase_if(pending_, [link](const LinkEvent& e) { return e.link == link; });
  const auto it = clientLinks_.find(link);
  if (it == clientLinks_.end()) return;
  ::close(it->second.socket);
  clientLinks_.erase(it);
}

void UdpInterface::FailLink(LinkId link, std::vector<LinkEvent>& events) {
  const auto it = clientLinks_.find(link);
  if (it == clientLinks_.end()) return;
  LinkEvent failed = MakeLinkEvent(LinkEventType::Failed, link, it->second.remote);
  failed.retryable = true;
  ::close(it->second.socket);
  clientLinks_.erase(it);
  events.push_back(std::move(failed));
}

bool UdpInterface::Send(LinkId link, std::span<const uint8_t> data) {
  if (data.size() > maxPayload_) {
    ++counters_.sendFailures;
    return false;
  }
  ssize_t sent = -1;
  const auto client = clientLinks_.find(link);
  if (client != clientLinks_.end()) {
    sent = ::send(client->second.socket, data.data(), data.size(), MSG_NOSIGNAL);
    // On a connected UDP socket this error can come from an earlier datagram that was refused.
    // FailLink erases the entry, so `client` must not be used afterwards.
    if (sent < 0 && IsPeerError(errno)) FailLink(link, pending_);
  } else if ((link >> 48) == 1 && serverSocket_ >= 0) {
    // The id holds 1 in the bits from 48 up, the address in bits 16 to 47 and the port below:
    // 0x0001000000070050 gives address 7 and port 80.
    const Endpoint remote{static_cast<uint32_t>(link >> 16), static_cast<uint16_t>(link & 0xFFFF)};
    const sockaddr_in a = ToSockaddr(remote);
    sent = ::sendto(serverSocket_, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a),
                    sizeof a);
  }
  if (sent != static_cast<ssize_t>(data.size())) {
    ++counters_.sendFailures;
    return false;
  }
  return true;
}

bool UdpInterface::Drain(int socket, LinkId clientLink, std::vector<LinkEvent>& events) {
  for (int i = 0; i < kMaxDatagramsPerPoll; ++i) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC makes recv report the datagram's real length, so an oversized one is recognised.
    const ssize_t n =
        ::recvfrom(socket, buffer_.data(), buffer_.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
      // Only a client socket has a single peer to blame; for the server socket the result is
      // always true, so Poll can ignore it.
      return !(clientLink != kNoLink && IsPeerError(errno));
    }
    // Has to precede the copy: n can exceed buffer_.size() under MSG_TRUNC, and the assign would
    // then read past the end.
    if (static_cast<size_t>(n) > maxPayload_) {
      ++counters_.datagramsDropped;
      continue;
    }
    const Endpoint remote = FromSockaddr(from);
    LinkEvent received =
        MakeLinkEvent(LinkEventType::Received, clientLink != kNoLink ? clientLink : DatagramLink(remote), remote);
    received.data.assign(buffer_.begin(), buffer_.begin() + n);
    events.push_back(std::move(received));
  }
  return true;
}

void UdpInterface::Poll(std::vector<LinkEvent>& events) {
  for (auto& e : pending_) events.push_back(std::move(e));
  pending_.clear();
  if (listening_) Drain(serverSocket_, kNoLink, events);
  // FailLink erases from clientLinks_, so failures are collected and handled after the loop over
  // that map.
  std::vector<LinkId> failed;
  for (const auto& [link, client] : clientLinks_) {
    if (!Drain(client.socket, link, events)) failed.push_back(link);
  }
  for (const LinkId link : failed) FailLink(link, events);
}

}  // namespace engine::transport
