#pragma once
// The local network service's stand-ins for tests: the Go net/rpc service
// (tests/peers/netservice/main.go) and the byte-level Python peer
// (tests/peers/netservice/raw_peer.py). Each runs in its own temporary
// folder, which SELVO_PALVINE_SERVICE_DIR names while the object lives.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/peer_process.h"
#include "tests/support/test_support.h"

namespace palvine::test {

// One request as the stand-in received it.
struct ServiceRequest {
  std::string method;
  std::vector<std::string> params;
  std::string raw;  // the request JSON text exactly as sent
};

class NetService {
 public:
  // With `runAs`, the stand-in runs as that user (through setpriv; needs
  // root) and its port number is copied into a port file of our own, so the
  // port file is trusted while the listening socket belongs to another user.
  explicit NetService(std::optional<uid_t> runAs = std::nullopt);
  ~NetService();
  NetService(const NetService&) = delete;
  NetService& operator=(const NetService&) = delete;

  // The folder SELVO_PALVINE_SERVICE_DIR names, and the port file in it.
  const std::string& folder() const { return dir_.path(); }
  std::string PortFile() const;
  uint16_t port() const { return port_; }

  // Replaces the scenario (see main.go): a JSON object mapping a method, or
  // "*", to an action or a list of actions, e.g.
  //   {"delete_network": {"error": "failed"}, "*": {"rpc_error": "boom"}}
  void SetScenario(std::string_view json) const;
  // Every request so far, oldest first.
  std::vector<ServiceRequest> Journal() const;
  // Ends the stand-in now (its connections close); the folder stays.
  void Stop() { process_.Stop(); }

 private:
  TempDir dir_;
  std::string peerDir_;
  ScopedEnv env_;
  PeerProcess process_;
  uint16_t port_ = 0;
};

// Modes of raw_peer.py: "ok" and "rpc-error" answer with bytes captured from
// Go's net/rpc, "bad-status", "close", "garbage", "huge", "short", "not-json",
// "empty-fields" (a type of 900 000 empty field definitions), "flood" (one of
// 16 MiB), "endless" (type definitions without end), "silent" (never sends a
// byte) and "mute" (answers the handshake, never the call).
class RawRpcPeer {
 public:
  explicit RawRpcPeer(std::string_view mode);
  ~RawRpcPeer();
  RawRpcPeer(const RawRpcPeer&) = delete;
  RawRpcPeer& operator=(const RawRpcPeer&) = delete;

  const std::string& folder() const { return dir_.path(); }
  // What the client sent after the handshake on the last connection.
  std::string Recorded() const;

 private:
  TempDir dir_;
  ScopedEnv env_;
  PeerProcess process_;
};

}  // namespace palvine::test
