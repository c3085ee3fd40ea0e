// The local network service's reply as the client reads it off the socket:
// gob messages, then the JSON reply inside.
#include <cstring>

#include "common/service/gob_rpc.h"
#include "common/service/rpc_client.h"
#include "common/service/rpc_records.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

namespace {

// The input as the peer's bytes; reading past them is the peer closing.
class InputSource : public gob::ByteSource {
 public:
  InputSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Read(uint8_t* out, size_t size, std::string& error) override {
    if (size > size_ - pos_) {
      pos_ = size_;
      error = "unexpected EOF";
      return false;
    }
    std::memcpy(out, data_ + pos_, size);
    pos_ += size;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputSource in(data, size);
  std::string body, error;
  if (!gob::ReadReply(in, kServiceMethod, body, error)) {
    FUZZ_CHECK(body.empty() && !error.empty());
    return 0;
  }
  CommonResponse response;
  if (!DecodeCommonResponse(body, response, error)) FUZZ_CHECK(response.Data.empty());
  return 0;
}
