#pragma once
// The few gob messages of one net/rpc call: the local network service is a Go
// program speaking net/rpc with gob encoding, and no C++ library speaks gob,
// so the client half of that framing is written here by hand.
//
// Every message is an unsigned length and that many bytes; a message starts
// with a signed type id (negative: a type definition follows). Unsigned
// integers below 128 take one byte, larger ones a byte holding the negated
// byte count and then the value big-endian; signed integers are zig-zag
// encoded; struct fields are numbered by deltas from the previous field and
// end with a zero delta.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/utilities/secure_bytes.h"

namespace palvine::gob {

// Predefined type ids.
inline constexpr int64_t kBoolType = 1;
inline constexpr int64_t kIntType = 2;
inline constexpr int64_t kUintType = 3;
inline constexpr int64_t kFloatType = 4;
inline constexpr int64_t kBytesType = 5;
inline constexpr int64_t kStringType = 6;
// First id a peer assigns to its own types; the request header is the first
// and only type a fresh client connection defines.
inline constexpr int64_t kFirstUserType = 65;

// Limits that keep a malformed or hostile reply from growing buffers or
// keeping the reader going: a message longer than this is refused before
// any of it is read, and so is a reply that is not complete within the
// message count.
inline constexpr uint64_t kMaxMessageBytes = 16u << 20;
inline constexpr int kMaxReplyMessages = 16;
// A reply is a short JSON text: all its messages together stay far below
// this, and a peer's type definitions cannot make us keep more than these.
inline constexpr uint64_t kMaxReplyBytes = 1u << 20;
inline constexpr size_t kMaxStructFields = 64;
inline constexpr size_t kMaxKeptTypes = 8;

void AppendUint(SecureBytes& out, uint64_t value);
void AppendInt(SecureBytes& out, int64_t value);
void AppendString(SecureBytes& out, std::string_view text);

// Client to server: the Request{ServiceMethod string; Seq uint64} type
// definition, the request header (sequence number 0) and the one string
// argument, each framed as a message.
SecureBytes EncodeCall(std::string_view serviceMethod, std::string_view argument);

// Where the reply's bytes come from: Read fills exactly `size` bytes or fails
// with a cause ("unexpected EOF" when the peer closed early).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual bool Read(uint8_t* out, size_t size, std::string& error) = 0;
};

// Reads one reply: type definitions (those of structs are kept, the rest
// skipped), the Response{ServiceMethod; Seq; Error} header and, unless the
// header carries an error, the string reply. True with the reply text in
// `body`; false with the server's error text or a cause of our own. Reads
// nothing after the reply.
bool ReadReply(ByteSource& in, std::string_view serviceMethod, std::string& body, std::string& error);

}  // namespace palvine::gob
