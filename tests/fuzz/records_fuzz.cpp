// Every JSON record decoder: the service's answers, the link payload, the
// credential list, the store's profile array and the local service's reply.
// Each decodes the parsed input; one of them, picked by the input's length,
// also writes its record and reads it back, which must give the same record
// (one round trip per input keeps the runs fast: parsing dominates). No error
// text may quote a value of the input.
#include "common/data/records.h"
#include "common/service/rpc_records.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

namespace {

// Error texts are built from fixed printable ASCII, offsets and key names, so
// a value holding any other byte can only appear in one by being quoted.
bool Quotable(std::string_view s) {
  if (s.size() < 8) return false;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return true;
  return false;
}

std::vector<std::string> QuotableStrings(const json::Json& value) {
  std::vector<std::string> out;
  std::vector<const json::Json*> pending{&value};
  while (!pending.empty()) {
    const json::Json* v = pending.back();
    pending.pop_back();
    if (v->is_string()) {
      const auto& s = v->get_ref<const json::SecureString&>();
      if (Quotable(std::string_view(s.data(), s.size()))) out.emplace_back(s.data(), s.size());
    } else if (v->is_structured()) {
      for (auto it = v->begin(); it != v->end(); ++it) pending.push_back(&it.value());
    }
  }
  return out;
}

void CheckNoEcho(const std::string& error, const std::vector<std::string>& secrets) {
  for (const auto& s : secrets) FUZZ_CHECK(error.find(s) == std::string::npos);
}

struct Run {
  const json::Json& doc;
  const std::vector<std::string>& secrets;
  size_t roundTrip;  // index of the record type that makes the round trip
  size_t index = 0;

  template <class T>
  void Decode() {
    T first;
    std::string error;
    bool decoded = palvine::Decode(doc, first, error);
    FUZZ_CHECK(decoded == error.empty());
    CheckNoEcho(error, secrets);
    if (index++ != roundTrip || !decoded) return;
    std::string written = ToJsonText(first);
    T second;
    FUZZ_CHECK(FromJsonText(written, second, error));
    FUZZ_CHECK(second == first);
    FUZZ_CHECK(ToJsonText(second) == written);
  }
};

constexpr size_t kRecordTypes = 15;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);
  json::Json doc;
  std::string error;
  if (!json::Parse(text, doc, error)) {
    PalvineProfile profile;
    FUZZ_CHECK(!FromJsonText(text, profile, error) && profile == PalvineProfile{});
    return 0;
  }
  std::vector<std::string> secrets = QuotableStrings(doc);

  Run run{doc, secrets, size % kRecordTypes};
  run.Decode<AccessTokenData>();
  run.Decode<tempAccessTokenData>();
  run.Decode<EndPointsData>();
  run.Decode<UserInfoData>();
  run.Decode<WiredConfigData>();
  run.Decode<WirelessConfigData>();
  run.Decode<PasspointConfigData>();
  run.Decode<BrowserRedirectData>();
  run.Decode<Certificate>();
  run.Decode<Certificates>();
  run.Decode<RevokeResponse>();
  run.Decode<ProvisioningEvent>();
  run.Decode<EventsArray>();
  run.Decode<PalvineProfile>();
  run.Decode<std::vector<PalvineProfile>>();
  FUZZ_CHECK(run.index == kRecordTypes);

  // The second reading of the answer decoders.
  std::string flatError;
  if (IsFlatTextObject(doc, flatError)) {
    FlatText(doc, "token");
  } else {
    CheckNoEcho(flatError, secrets);
  }

  CommonResponse response;
  if (!DecodeCommonResponse(text, response, error)) {
    FUZZ_CHECK(response.Data.empty() && !response.ErrPresent);
    CheckNoEcho(error, secrets);
  }
  return 0;
}
