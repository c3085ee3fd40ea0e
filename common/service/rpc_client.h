#pragma once
// Client of the privileged local network service: Go's net/rpc over HTTP
// (a CONNECT handshake, then gob messages) on 127.0.0.1, at the port the
// service writes into its port file.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/utilities/source_location.h"

namespace palvine {

inline constexpr std::string_view kPortFileName = "service.rpc_lock";
inline constexpr std::string_view kServiceHost = "127.0.0.1";
inline constexpr std::string_view kServiceMethod = "Service.UIToService";
inline constexpr std::string_view kRpcConnectRequest = "CONNECT /_goRPC_ HTTP/1.0\n\n";
// The status of the handshake's answer "HTTP/1.0 200 Connected to Go RPC".
inline constexpr std::string_view kRpcConnectedStatus = "200 Connected to Go RPC";

// Logged by every caller of the service when a call fails, before the cause.
inline constexpr std::string_view kErrorResult = "Error Result : ";

// Longest wait for any byte of the service's answer: the call holds the
// engine's operation lock, so a service that never answers must not hold it
// for ever.
inline constexpr std::chrono::seconds kReplyWaitLimit{120};

// One call of the service method with the request {method, params}, on its
// own connection, closed before returning; it fails when kReplyWaitLimit
// passes without a byte from the service. True with the
// reply's `data`; false with the cause in `error` (also the service's own
// error text, and an `error` member in the reply that is not null).
//
// The parameters can carry the key password, so the service is trusted
// first: the port file must be a regular file owned by root or by this user
// and not writable by group or others, and the socket listening on the port
// must belong to root or to this user.
bool DORPC(std::string_view method, const std::vector<std::string>& params, std::string& data, std::string& error);

// DORPC for the callers that only need success: a failure is logged as
// ERRO kErrorResult + the cause as quoted outside text, on the caller's line.
bool CallLocalService(std::string_view method, const std::vector<std::string>& params,
                      SourceLocation where = SourceLocation::current());

// Tests only: shorten kReplyWaitLimit; Reset restores it.
void SetReplyWaitForTesting(std::chrono::milliseconds limit);
void ResetReplyWaitForTesting();

}  // namespace palvine
