/*
 * Performs one call to the local service over a new loopback TCP connection. It reads the port
 * from the service's port file, after checking that file's type, owner and permissions, and
 * connects to 127.0.0.1. Through sock_diag it asks the kernel which users own the listening
 * sockets on that port, and nothing is sent until that check passes. It then sends the HTTP
 * CONNECT handshake and reads the answer through a SocketSource, whose buffer carries any bytes
 * after the header on to the gob reply reader. Every wait on the socket is bounded by
 * gReplyWaitMs, which the test hooks can change.
 */
#include "common/service/rpc_client.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>

#include "common/logger/log.h"
#include "common/service/gob_rpc.h"
#include "common/service/rpc_records.h"
#include "common/service/service_paths.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/json_codec.h"
#include "common/utilities/unique_fd.h"

namespace palvine {

namespace {

// A port is at most five digits; anything longer is refused unread.
constexpr size_t kMaxPortFileBytes = 64;
// Bounds of the handshake answer: its lines and their number.
constexpr size_t kMaxHandshakeLine = 1024;
constexpr int kMaxHandshakeLines = 32;

// Held in milliseconds, 120000 by default (kReplyWaitLimit of 120 s). It is read again for each
// poll and for the send timeout, so a test's new limit applies to the next wait.
std::atomic<long long> gReplyWaitMs{std::chrono::milliseconds(kReplyWaitLimit).count()};

int ReplyWaitMs() { return static_cast<int>(gReplyWaitMs.load()); }

// Checks run with fstat on the opened descriptor rather than on the path, so the file checked is
// the same file that is read.
bool ReadPortFile(const std::string& path, std::string& port, std::string& error) {
  // Non-blocking so that a FIFO in the file's place cannot hold the open.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    error = SystemErrorText("open", path, errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    error = SystemErrorText("stat", path, errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "the port file " + path + " is not a regular file";
    return false;
  }
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    error = "the port file " + path + " is owned by uid " + std::to_string(info.st_uid) +
            ", not by root or this user";
    return false;
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    error = "the port file " + path + " is writable by group or others";
    return false;
  }
  port.clear();
  // The lambda keeps at most 65 bytes in total. With 60 bytes held and a 10-byte piece, it appends
  // 5, reaches 65 and returns false; the switch below reports that case as too long.
  auto bounded = [&](std::string_view piece) {
    port.append(piece.substr(0, kMaxPortFileBytes + 1 - port.size()));
    return port.size() <= kMaxPortFileBytes;
  };
  switch (ReadPieces(fd.get(), path, bounded, error)) {
    case ReadEnd::End:
      return true;
    case ReadEnd::Stopped:
      error = "the port file " + path + " is too long";
      return false;
    case ReadEnd::Failed:
      return false;
  }
  // Reached only for a ReadEnd value outside the three cases.
  return false;
}

// The port file's whole content is the port: decimal digits only, so a line
// end or a blank makes the address invalid.
bool ParsePort(std::string_view text, uint16_t& port) {
  // The five-digit limit keeps the value small enough for the range check. "8080" gives 8080,
  // "65536" passes the length test but fails the range check, "123456" fails on length, and ""
  // fails at once.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

// The connected socket, or -1 with the cause.
int Connect(uint16_t port, const std::string& address, std::string& error) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = "dial tcp " + address + ": socket: " + ErrnoText(errno);
    return -1;
  }
  UniqueFd socket(fd);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    int cause = errno;
    if (cause == EINTR) {
      // The connection goes on in the background; wait for its outcome.
      pollfd wait{fd, POLLOUT, 0};
      int ready;
      do {
        ready = ::poll(&wait, 1, ReplyWaitMs());
      } while (ready < 0 && errno == EINTR);
      // SO_ERROR holds the result of the pending connect. Zero means it succeeded, and the cause
      // check below lets that through.
      socklen_t size = sizeof cause;
      // A poll that sees no progress within ReplyWaitMs is reported as ETIMEDOUT.
      if (ready == 0) {
        cause = ETIMEDOUT;
      } else if (ready < 0) {
        cause = errno;
      } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &cause, &size) != 0) {
        cause = errno;
      }
    }
    if (cause != 0) {
      error = "dial tcp " + address + ": connect: " + ErrnoText(cause);
      return -1;
    }
  }
  // release hands the descriptor to the caller; on every error path UniqueFd closes it.
  return socket.release();
}

// Can a socket bound to this address take a connection to 127.0.0.1?
bool ReachesLoopback(int family, const uint32_t* words) {
  in_addr loopback{htonl(INADDR_LOOPBACK)};
  if (family == AF_INET) return words[0] == loopback.s_addr || words[0] == 0;
  in6_addr any = IN6ADDR_ANY_INIT;
  in6_addr mapped{};
  mapped.s6_addr[10] = 0xff;
  mapped.s6_addr[11] = 0xff;
  in6_addr mappedLoopback = mapped;
  std::memcpy(&mappedLoopback.s6_addr[12], &loopback.s_addr, 4);
  for (const in6_addr* candidate : {&any, &mapped, &mappedLoopback}) {
    if (std::memcmp(words, candidate->s6_addr, 16) == 0) return true;
  }
  return false;
}

// Adds the owners of the listening TCP sockets of `family` on `port` that
// reach 127.0.0.1. Asks the kernel for listeners only (sock_diag), so the
// cost does not grow with the machine's open connections.
void ListenerOwners(int family, uint16_t port, std::set<uint32_t>& owners) {
  UniqueFd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (fd.get() < 0) {
    owners.insert(UINT32_MAX);  // cannot tell who listens: not trusted
    return;
  }
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  // NLM_F_DUMP asks for every socket of the family that matches the filter, not one looked up by
  // its address.
  message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  message.request.sdiag_family = static_cast<uint8_t>(family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  // idiag_states is a bitmask of TCP states; this single bit selects listening sockets only.
  message.request.idiag_states = 1u << TCP_LISTEN;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd.get(), &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
    owners.insert(UINT32_MAX);
    return;
  }
  alignas(nlmsghdr) char buffer[16384];
  for (;;) {
    ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    // A dump can span several datagrams, so recv repeats until NLMSG_DONE. An end of stream or a
    // read error before that point marks the owner as unknown, the same as NLMSG_ERROR does.
    if (n <= 0) {
      owners.insert(UINT32_MAX);
      return;
    }
    int remaining = static_cast<int>(n);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
      if (header->nlmsg_type == NLMSG_DONE) return;
      if (header->nlmsg_type == NLMSG_ERROR) {
        owners.insert(UINT32_MAX);
        return;
      }
      // Records too short to hold an inet_diag_msg are skipped instead of being read past their
      // end.
      if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) continue;
      const auto* socketInfo = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
      if (ntohs(socketInfo->id.idiag_sport) != port || !ReachesLoopback(family, socketInfo->id.idiag_src)) continue;
      owners.insert(socketInfo->idiag_uid);
    }
  }
}

// Both families are asked because an IPv6 listener bound to :: or to a mapped address also takes
// IPv4 connections. Finding no owner fails. Any owner other than root or the effective user fails
// the whole check, including the UINT32_MAX marker for an unknown owner.
bool CheckListenerOwner(uint16_t port, const std::string& address, std::string& error) {
  std::set<uint32_t> owners;
  ListenerOwners(AF_INET, port, owners);
  ListenerOwners(AF_INET6, port, owners);
  if (owners.empty()) {
    error = "dial tcp " + address + ": no listening socket of the local service found";
    return false;
  }
  for (uint32_t uid : owners) {
    if (uid != 0 && uid != ::geteuid()) {
      error = "dial tcp " + address + ": the listening socket belongs to uid " + std::to_string(uid) +
              ", not to root or this user";
      return false;
    }
  }
  return true;
}

// Repeats partial sends until every byte is out and retries after EINTR. Once DORPC has set
// SO_SNDTIMEO, a send blocked past the wait fails with an errno and ends the loop.
bool SendAll(int fd, const uint8_t* data, size_t size, const std::string& address, std::string& error) {
  while (size > 0) {
    // MSG_NOSIGNAL: a peer that went away must not raise SIGPIPE in the app.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "write tcp " + address + ": " + ErrnoText(errno);
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Buffered reads from the connection; used for the handshake's lines and
// then as the gob reader's source.
class SocketSource : public gob::ByteSource {
 public:
  // `address` is kept by reference, so the string must outlive the source. In DORPC both are
  // locals, and the string is declared first.
  SocketSource(int fd, const std::string& address) : fd_(fd), address_(address) {}

  // Copies from the 4096-byte buffer and refills it whenever it is empty, so one read may span
  // several recv calls. On failure, part of `out` may already be written.
  bool Read(uint8_t* out, size_t size, std::string& error) override {
    while (size > 0) {
      if (pos_ == end_ && !Fill(error)) return false;
      size_t n = std::min(size, end_ - pos_);
      std::memcpy(out, buffer_ + pos_, n);
      pos_ += n;
      out += n;
      size -= n;
    }
    return true;
  }

  // One line without its end ("\n" or "\r\n"), at most `limit` bytes.
  bool ReadLine(std::string& line, size_t limit, std::string& error) {
    line.clear();
    for (;;) {
      uint8_t c;
      if (!Read(&c, 1, error)) return false;
      if (c == '\n') break;
      if (line.size() >= limit) {
        error = "malformed HTTP response: line too long";
        return false;
      }
      line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

 private:
  // Each refill waits up to ReplyWaitMs, so the limit bounds every gap between bytes, not the
  // whole answer. A recv of 0 means the peer closed the connection.
  bool Fill(std::string& error) {
    for (;;) {
      pollfd wait{fd_, POLLIN, 0};
      int ready = ::poll(&wait, 1, ReplyWaitMs());
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        error = "read tcp " + address_ + ": i/o timeout";
        return false;
      }
      ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = "read tcp " + address_ + ": " + ErrnoText(errno);
        return false;
      }
      if (n == 0) {
        error = "unexpected EOF";
        return false;
      }
      pos_ = 0;
      end_ = static_cast<size_t>(n);
      return true;
    }
  }

  int fd_;
  const std::string& address_;
  uint8_t buffer_[4096];
  // The range buffer_[pos_, end_) holds received bytes not yet handed out; both are zero until the
  // first Fill.
  size_t pos_ = 0;
  size_t end_ = 0;
};

// Replaces bytes below 0x20 and DEL with "?", so text from the service cannot put line breaks or
// terminal controls into an error. Bytes from 0x80 up pass through unchanged.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) out.push_back((static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c);
  return out;
}

// The text after the first space must equal kRpcConnectedStatus exactly, so "HTTP/1.1 200 OK"
// fails as an unexpected response. Reading through `in` keeps any bytes sent after the header in
// its buffer, so the gob reader must use the same SocketSource.
bool Handshake(int fd, SocketSource& in, const std::string& address, std::string& error) {
  const auto* request = reinterpret_cast<const uint8_t*>(kRpcConnectRequest.data());
  if (!SendAll(fd, request, kRpcConnectRequest.size(), address, error)) return false;
  std::string status;
  bool ok = in.ReadLine(status, kMaxHandshakeLine, error);
  if (ok) {
    size_t space = status.find(' ');
    if (!status.starts_with("HTTP/") || space == std::string::npos) {
      error = "malformed HTTP response " + json::Escape(Printable(status));
      ok = false;
    } else if (status.substr(space + 1) != kRpcConnectedStatus) {
      error = "unexpected HTTP response: " + Printable(status.substr(space + 1));
      ok = false;
    }
  }
  // The answer's header ends with an empty line.
  for (int lines = 0; ok; ++lines) {
    std::string header;
    if (lines == kMaxHandshakeLines) {
      error = "malformed HTTP response: header too long";
      ok = false;
    } else if (!in.ReadLine(header, kMaxHandshakeLine, error)) {
      ok = false;
    } else if (header.empty()) {
      break;
    }
  }
  // Every failure gets the dial-http prefix, including failures from sending and from reading
  // lines.
  if (!ok) error = "dial-http tcp " + address + ": " + error;
  return ok;
}

}  // namespace

// `data` and `error` are cleared first, so a failure at any step leaves `data` empty. Each step
// returns at its first failure.
bool DORPC(std::string_view method, const std::vector<std::string>& params, std::string& data, std::string& error) {
  data.clear();
  error.clear();

  std::string portText;
  if (!ReadPortFile(ServiceFile(kPortFileName), portText, error)) return false;
  std::string address = std::string(kServiceHost) + ":" + portText;
  uint16_t port = 0;
  if (!ParsePort(portText, port)) {
    error = "dial tcp: address " + json::Escape(address) + ": invalid port";
    return false;
  }

  UniqueFd socket(Connect(port, address, error));
  if (socket.get() < 0) return false;
  // A service that stops reading cannot hold the request either.
  timeval sendWait{ReplyWaitMs() / 1000, (ReplyWaitMs() % 1000) * 1000};
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);
  // Before anything is sent: only root's or our own service gets the password.
  if (!CheckListenerOwner(port, address, error)) return false;
  SocketSource in(socket.get(), address);
  if (!Handshake(socket.get(), in, address, error)) return false;

  // Each form of the request is erased as soon as the next form exists. The gob call is erased
  // after sending, whether or not the send succeeded, because every copy can hold the password.
  CommonRequest request{std::string(method), params};
  SecureBytes json = EncodeCommonRequest(request);
  request.Wipe();
  SecureBytes call = gob::EncodeCall(kServiceMethod, AsText(json));
  Erase(json);
  bool sent = SendAll(socket.get(), call.data(), call.size(), address, error);
  Erase(call);
  if (!sent) return false;

  std::string body;
  // Reads from `in` rather than the raw socket, so bytes buffered during the handshake are not
  // lost.
  if (!gob::ReadReply(in, kServiceMethod, body, error)) return false;
  CommonResponse reply;
  if (!DecodeCommonResponse(body, reply, error)) return false;
  data = std::move(reply.Data);
  return true;
}

// The new limit applies to every later wait: the polls, connect's wait and the send timeout.
void SetReplyWaitForTesting(std::chrono::milliseconds limit) { gReplyWaitMs = limit.count(); }

void ResetReplyWaitForTesting() { SetReplyWaitForTesting(kReplyWaitLimit); }

// Only the outcome is returned; the data of a successful reply is dropped.
bool CallLocalService(std::string_view method, const std::vector<std::string>& params, SourceLocation where) {
  std::string data;
  std::string error;
  if (DORPC(method, params, data, error)) return true;
  // The cause may be the service's own text, of any length and content.
  log::Error(std::string(kErrorResult) + log::Outside(error), where);
  return false;
}

}  // namespace palvine
