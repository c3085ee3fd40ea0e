// The EST server's csrattrs answer: the input is walked as DER and read as the
// answer body (base64 text). Whatever it holds, the result describes a key
// the certificate request can be made with.
#include "common/data/csr_attributes.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

namespace {

void CheckUsable(const CSRAttributes& a) {
  FUZZ_CHECK(a.KeyType == kKeyTypeRSA || a.KeyType == kKeyTypeEC);
  if (a.KeyType == kKeyTypeRSA) FUZZ_CHECK(a.KeySizeRSA == 2048 || a.KeySizeRSA == 3072 || a.KeySizeRSA == 4096);
  if (a.KeyType == kKeyTypeEC) FUZZ_CHECK(a.CurveEC != CSRCurve::None);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> der(data, size);

  Asn1Element element;
  std::span<const uint8_t> rest;
  std::string error;
  if (DecodeAsn1Element(der, element, rest, error)) {
    FUZZ_CHECK(element.encoding.data() == data);
    FUZZ_CHECK(element.encoding.size() + rest.size() == size);
    FUZZ_CHECK(element.content.data() + element.content.size() == element.encoding.data() + element.encoding.size());
    ParseAsn1OID(element);
    ParseAsn1Integer(element);
  }

  CSRAttributes walked;
  ParseCSRAttributes(der, walked, false, false);
  if (!walked.KeyType.empty()) FUZZ_CHECK(walked.KeyType == kKeyTypeRSA || walked.KeyType == kKeyTypeEC);

  CSRAttributes chosen;
  setCSRAttributes(fuzz::Text(data, size), chosen);
  CheckUsable(chosen);
  return 0;
}
