/*
 * Reads a base64 DER CSR-attributes answer and derives the key type, RSA size, EC curve and
 * signature algorithm for enrollment. setCSRAttributes strictly decodes the base64, and Walk
 * recurses through the elements that DecodeAsn1Element splits off. ApplyOID and ApplyInteger set
 * fields from recognised OIDs and RSA sizes. An incomplete result is replaced by the defaults
 * (SHA256-RSA, RSA 2048) or by the key a lone signature algorithm implies. Recursion is capped by
 * kMaxCSRAttributesDepth, and one WalkLog per parse caps the log lines.
 */
#include "common/data/csr_attributes.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/objects.h>

#include <array>
#include <climits>

#include "common/logger/log.h"
#include "common/utilities/base64.h"
#include "common/utilities/openssl_ptr.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {
namespace {

// Universal-class tag numbers: INTEGER, OBJECT IDENTIFIER, SEQUENCE and SET.
constexpr uint32_t kTagInteger = 2;
constexpr uint32_t kTagOID = 6;
constexpr uint32_t kTagSequence = 16;
constexpr uint32_t kTagSet = 17;

constexpr std::string_view kOIDRSAEncryption = "1.2.840.113549.1.1.1";
constexpr std::string_view kOIDECPublicKey = "1.2.840.10045.2.1";

struct SignatureOID {
  std::string_view oid;
  CSRSignatureAlgorithm algorithm;
};
// Looked up by dotted-decimal text; ApplyOID tries these before the key-type and curve OIDs.
constexpr std::array<SignatureOID, 6> kSignatureOIDs{{
    {"1.2.840.10045.4.3.2", CSRSignatureAlgorithm::ECDSAWithSHA256},
    {"1.2.840.10045.4.3.3", CSRSignatureAlgorithm::ECDSAWithSHA384},
    {"1.2.840.10045.4.3.4", CSRSignatureAlgorithm::ECDSAWithSHA512},
    {"1.2.840.113549.1.1.11", CSRSignatureAlgorithm::SHA256WithRSA},
    {"1.2.840.113549.1.1.12", CSRSignatureAlgorithm::SHA384WithRSA},
    {"1.2.840.113549.1.1.13", CSRSignatureAlgorithm::SHA512WithRSA},
}};

struct CurveOID {
  std::string_view oid;
  CSRCurve curve;
};
constexpr std::array<CurveOID, 3> kCurveOIDs{{
    {"1.2.840.10045.3.1.7", CSRCurve::P256},
    {"1.3.132.0.34", CSRCurve::P384},
    {"1.3.132.0.35", CSRCurve::P521},
}};

std::string Text(std::string_view a, std::string_view b) {
  std::string text(a);
  text += b;
  return text;
}

// The lines of one walk: an answer of many small elements must not flood the
// log, so past a budget lines are only counted and the count logged once.
class WalkLog {
 public:
  WalkLog() = default;
  WalkLog(const WalkLog&) = delete;
  WalkLog& operator=(const WalkLog&) = delete;
  // The count of suppressed lines is logged once, when the walk's log goes out of scope.
  ~WalkLog() {
    if (dropped_ > 0) log::Info(Text(kCSRAttributesLinesNotLogged, std::to_string(dropped_)));
  }
  void Info(const std::string& text, SourceLocation where = SourceLocation::current()) {
    if (Allow()) log::Info(text, where);
  }
  void Error(const std::string& text, SourceLocation where = SourceLocation::current()) {
    if (Allow()) log::Error(text, where);
  }

 private:
  // The first kMaxCSRAttributesLogLines calls pass; every later call only increments the dropped
  // count.
  bool Allow() {
    if (written_ < kMaxCSRAttributesLogLines) {
      ++written_;
      return true;
    }
    ++dropped_;
    return false;
  }
  size_t written_ = 0;
  unsigned long long dropped_ = 0;
};

// An element of the wrong kind fails here, which is how a context-specific
// [2] or [6] ends up ignored by the walk.
bool IsUniversalPrimitive(const Asn1Element& element, uint32_t tag, std::string& error) {
  // Class 0 is universal; a constructed element or a different tag number is refused with a
  // message in the style of a DER decoder.
  if (element.tagClass != 0 || element.tag != tag || element.constructed) {
    error = "asn1: structure error: tags don't match (" + std::to_string(tag) + " vs {class:" +
            std::to_string(element.tagClass) + " tag:" + std::to_string(element.tag) +
            " compound:" + (element.constructed ? "true" : "false") + "})";
    return false;
  }
  return true;
}

// The element's whole encoding (tag, length and content) goes to d2i, and OBJ_obj2txt with no_name
// set gives dotted numbers. The first call measures, the second writes into room for the NUL, and
// the resize drops it. Any failure returns kUnknown with `error` set.
std::string OIDText(const Asn1Element& element, std::string& error) {
  if (IsUniversalPrimitive(element, kTagOID, error)) {
    const unsigned char* p = element.encoding.data();
    ossl::Asn1ObjectPtr object(d2i_ASN1_OBJECT(nullptr, &p, static_cast<long>(element.encoding.size())));
    if (object) {
      int size = OBJ_obj2txt(nullptr, 0, object.get(), 1);
      if (size > 0) {
        std::string text(static_cast<size_t>(size) + 1, '\0');
        OBJ_obj2txt(text.data(), size + 1, object.get(), 1);
        text.resize(static_cast<size_t>(size));
        return text;
      }
    }
    error = ossl::ErrorText("asn1: syntax error: invalid object identifier");
  }
  return std::string(kUnknown);
}

// The value goes through a bignum, so an integer of any length becomes decimal text; failure
// returns kUnknown with `error` set.
std::string IntegerText(const Asn1Element& element, std::string& error) {
  if (IsUniversalPrimitive(element, kTagInteger, error)) {
    const unsigned char* p = element.encoding.data();
    ossl::Asn1IntegerPtr integer(d2i_ASN1_INTEGER(nullptr, &p, static_cast<long>(element.encoding.size())));
    ossl::BignumPtr number(integer ? ASN1_INTEGER_to_BN(integer.get(), nullptr) : nullptr);
    if (char* decimal = number ? BN_bn2dec(number.get()) : nullptr) {
      std::string text(decimal);
      OPENSSL_free(decimal);
      return text;
    }
    error = ossl::ErrorText("asn1: syntax error: invalid integer");
  }
  return std::string(kUnknown);
}

// Each match overwrites its field, so a later OID of the same kind wins. A kUnknown from a failed
// decode matches nothing and is logged as an unknown OID.
void ApplyOID(const std::string& oid, CSRAttributes& attributes, bool& rsaOidSeen, WalkLog& out) {
  for (const auto& entry : kSignatureOIDs) {
    if (oid == entry.oid) {
      attributes.SignatureAlgorithm = entry.algorithm;
      out.Info(Text(kRecommendedSignatureAlgorithm, SignatureAlgorithmName(entry.algorithm)));
      return;
    }
  }
  if (oid == kOIDRSAEncryption) {
    attributes.KeyType = kKeyTypeRSA;
    rsaOidSeen = true;
    out.Info(Text(kRecommendedKeyType, kKeyTypeRSA));
    return;
  }
  if (oid == kOIDECPublicKey) {
    attributes.KeyType = kKeyTypeEC;
    out.Info(Text(kRecommendedKeyType, kKeyTypeEC));
    return;
  }
  for (const auto& entry : kCurveOIDs) {
    if (oid == entry.oid) {
      attributes.CurveEC = entry.curve;
      out.Info(Text(kECRecommendedCurve, CurveName(entry.curve)));
      return;
    }
  }
  out.Info(Text(kUnknownOID, log::Outside(oid)));
}

// Only 2048, 3072 and 4096 are taken as RSA sizes, which makes the stoi below safe; for example,
// 1024 is only logged as a found integer.
void ApplyInteger(const Asn1Element& element, CSRAttributes& attributes, WalkLog& out) {
  std::string error;
  std::string value = IntegerText(element, error);
  if (value == kUnknown) {
    out.Error(Text(kFailedToUnmarshalInteger, error));
    return;
  }
  if (value == "2048" || value == "3072" || value == "4096") {
    out.Info(Text(kRecommendedRSAKeyLen, value));
    attributes.KeySizeRSA = std::stoi(value);
  } else {
    out.Info(Text(kFoundInteger, log::Outside(value)));
  }
}

// The flags belong to one sibling list: `rsaOidSeen` turns true once an
// rsaEncryption OID was met in it, `inRsaSizeSet` says the list is a SET that
// followed such an OID.
void Walk(std::span<const uint8_t> der, CSRAttributes& attributes, bool rsaOidSeen, bool inRsaSizeSet,
          int depth, WalkLog& out) {
  // Nesting past the limit logs once and skips that subtree, while the caller's walk goes on.
  if (depth > kMaxCSRAttributesDepth) {
    out.Error(Text(kErrorInUnmarshall,
                    "asn1: structure error: nesting deeper than " + std::to_string(kMaxCSRAttributesDepth) + " levels"));
    return;
  }
  std::span<const uint8_t> rest = der;
  // The loop runs at least once, so an empty span such as an empty SEQUENCE's content logs one
  // truncation error. A decode error abandons the rest of this sibling list.
  do {
    Asn1Element element;
    std::span<const uint8_t> next;
    std::string error;
    if (!DecodeAsn1Element(rest, element, next, error)) {
      out.Error(Text(kErrorInUnmarshall, error));
      return;
    }
    rest = next;
    // The switch looks at the tag number only, so context-specific [2] and [6] land here and are
    // refused inside IntegerText or OIDText.
    switch (element.tag) {
      case kTagInteger:
        // A size counts only inside a SET that followed an rsaEncryption OID among its siblings,
        // and only once KeyType is RSA. For example, SEQUENCE { OID rsaEncryption, SET { INTEGER
        // 4096 } } gives KeySizeRSA 4096.
        if (attributes.KeyType == kKeyTypeRSA && inRsaSizeSet) ApplyInteger(element, attributes, out);
        break;
      case kTagOID: {
        std::string oid = OIDText(element, error);
        if (oid == kUnknown) out.Error(Text(kFailedToUnmarshalOID, error));
        // `rsaOidSeen` is passed by reference, so an rsaEncryption OID marks the SETs that follow
        // it in this list.
        ApplyOID(oid, attributes, rsaOidSeen, out);
        break;
      }
      case kTagSequence:
        // A SEQUENCE starts its children with both flags false; a SET inherits whether an
        // rsaEncryption OID came before it.
        Walk(element.content, attributes, false, false, depth + 1, out);
        break;
      case kTagSet:
        Walk(element.content, attributes, false, rsaOidSeen, depth + 1, out);
        break;
      default:
        out.Info(Text(kUnknownAsn1Tag, std::to_string(element.tag)));
        // Unknown tags with content are walked as nested DER, including primitive ones.
        if (!element.content.empty()) Walk(element.content, attributes, false, false, depth + 1, out);
        break;
    }
  } while (!rest.empty());
}

// ECDSA algorithms imply the curve of the same size; every other value, Unset included, implies
// RSA 2048.
CSRAttributes KeyForSignatureAlgorithm(CSRSignatureAlgorithm algorithm) {
  CSRAttributes attributes;
  attributes.SignatureAlgorithm = algorithm;
  switch (algorithm) {
    case CSRSignatureAlgorithm::ECDSAWithSHA256:
    case CSRSignatureAlgorithm::ECDSAWithSHA384:
    case CSRSignatureAlgorithm::ECDSAWithSHA512:
      attributes.KeyType = kKeyTypeEC;
      attributes.CurveEC = algorithm == CSRSignatureAlgorithm::ECDSAWithSHA256   ? CSRCurve::P256
                           : algorithm == CSRSignatureAlgorithm::ECDSAWithSHA384 ? CSRCurve::P384
                                                                                 : CSRCurve::P521;
      break;
    default:
      attributes.KeyType = kKeyTypeRSA;
      attributes.KeySizeRSA = 2048;
      break;
  }
  return attributes;
}

}  // namespace

std::string_view SignatureAlgorithmName(CSRSignatureAlgorithm algorithm) {
  switch (algorithm) {
    case CSRSignatureAlgorithm::SHA256WithRSA: return "SHA256-RSA";
    case CSRSignatureAlgorithm::SHA384WithRSA: return "SHA384-RSA";
    case CSRSignatureAlgorithm::SHA512WithRSA: return "SHA512-RSA";
    case CSRSignatureAlgorithm::ECDSAWithSHA256: return "ECDSA-SHA256";
    case CSRSignatureAlgorithm::ECDSAWithSHA384: return "ECDSA-SHA384";
    case CSRSignatureAlgorithm::ECDSAWithSHA512: return "ECDSA-SHA512";
    case CSRSignatureAlgorithm::Unset: break;
  }
  // Unset is shown as "0" in log lines.
  return "0";
}

std::string_view CurveName(CSRCurve curve) {
  switch (curve) {
    case CSRCurve::P256: return "P-256";
    case CSRCurve::P384: return "P-384";
    case CSRCurve::P521: return "P-521";
    case CSRCurve::None: break;
  }
  return "";
}

CSRAttributes DefaultCSRAttributes() {
  CSRAttributes attributes;
  attributes.SignatureAlgorithm = CSRSignatureAlgorithm::SHA256WithRSA;
  attributes.KeyType = kKeyTypeRSA;
  attributes.KeySizeRSA = 2048;
  return attributes;
}

// Hand-written: OpenSSL's ASN1_get_object accepts BER lengths, and the walk
// must reject indefinite and non-minimal ones element by element.
bool DecodeAsn1Element(std::span<const uint8_t> input, Asn1Element& element, std::span<const uint8_t>& rest,
                       std::string& error) {
  size_t pos = 0;
  if (input.empty()) {
    error = "asn1: syntax error: sequence truncated";
    return false;
  }
  uint8_t first = input[pos++];
  element.tagClass = first >> 6;
  element.constructed = (first & 0x20) != 0;
  uint32_t tag = first & 0x1f;
  if (tag == 0x1f) {
    tag = 0;
    for (bool firstOctet = true;; firstOctet = false) {
      if (pos >= input.size()) {
        error = "asn1: syntax error: truncated tag or length";
        return false;
      }
      uint8_t octet = input[pos++];
      // A leading 0x80 would only add a zero group, which DER forbids.
      if (firstOctet && octet == 0x80) {
        error = "asn1: structure error: non-minimal tag";
        return false;
      }
      // Checking before the shift keeps the tag within 31 bits.
      if (tag > (INT32_MAX >> 7)) {
        error = "asn1: structure error: base 128 integer too large";
        return false;
      }
      tag = (tag << 7) | (octet & 0x7f);
      if ((octet & 0x80) == 0) break;
    }
    // The long form is allowed only for tags of 31 and above.
    if (tag < 0x1f) {
      error = "asn1: structure error: non-minimal tag";
      return false;
    }
  }
  element.tag = tag;

  if (pos >= input.size()) {
    error = "asn1: syntax error: truncated tag or length";
    return false;
  }
  uint8_t lengthOctet = input[pos++];
  size_t length = lengthOctet;
  if (lengthOctet == 0x80) {
    error = "asn1: syntax error: indefinite length found (not DER)";
    return false;
  }
  if (lengthOctet > 0x80) {
    size_t count = lengthOctet & 0x7f;
    // At most four length octets are read, so the length fits in 32 bits.
    if (count > 4) {
      error = "asn1: structure error: length too large";
      return false;
    }
    length = 0;
    for (size_t i = 0; i < count; ++i) {
      if (pos >= input.size()) {
        error = "asn1: syntax error: truncated tag or length";
        return false;
      }
      uint8_t octet = input[pos++];
      if (i == 0 && octet == 0) {
        error = "asn1: structure error: superfluous leading zeros in length";
        return false;
      }
      length = (length << 8) | octet;
    }
    // The long form is allowed only for lengths of 128 and above: 0x81 0x05 is refused, while 0x81
    // 0x80 (128) passes.
    if (length < 0x80) {
      error = "asn1: structure error: non-minimal length";
      return false;
    }
  }
  // Comparing against the remaining bytes, not pos + length, avoids an overflowing sum.
  if (length > input.size() - pos) {
    error = "asn1: syntax error: data truncated";
    return false;
  }
  // Both views point into `input` and stay valid only as long as it does.
  element.content = input.subspan(pos, length);
  element.encoding = input.subspan(0, pos + length);
  rest = input.subspan(pos + length);
  return true;
}

std::string ParseAsn1OID(const Asn1Element& element) {
  std::string error;
  std::string text = OIDText(element, error);
  if (text == kUnknown) log::Error(Text(kFailedToUnmarshalOID, error));
  return text;
}

std::string ParseAsn1Integer(const Asn1Element& element) {
  std::string error;
  std::string text = IntegerText(element, error);
  if (text == kUnknown) log::Error(Text(kFailedToUnmarshalInteger, error));
  return text;
}

void ParseCSRAttributes(std::span<const uint8_t> der, CSRAttributes& attributes, bool rsaOidSeen,
                        bool inRsaSizeSet) {
  // A fresh WalkLog per call gives each parse its own line budget, and the depth starts at 1.
  WalkLog out;
  Walk(der, attributes, rsaOidSeen, inRsaSizeSet, 1, out);
}

void setCSRAttributes(std::string_view body, CSRAttributes& target) {
  SecureBytes der;
  std::string error;
  // An answer that is not strict base64 yields the defaults.
  if (!base64::DecodeStdStrict(body, der, error)) {
    log::Error(error);
    target = DefaultCSRAttributes();
    return;
  }
  CSRAttributes walked;
  ParseCSRAttributes(der, walked, false, false);

  bool noAlgorithm = walked.SignatureAlgorithm == CSRSignatureAlgorithm::Unset;
  // Defaults apply when the answer named neither algorithm nor key type, when it named RSA but no
  // accepted size left KeySizeRSA at 0, or when it named EC without a known curve.
  if ((noAlgorithm && walked.KeyType.empty()) || (walked.KeyType == kKeyTypeRSA && walked.KeySizeRSA == 0) ||
      (walked.KeyType == kKeyTypeEC && walked.CurveEC == CSRCurve::None)) {
    target = DefaultCSRAttributes();
  } else if (walked.KeyType.empty()) {
    // Only a signature algorithm: generate the key it implies rather than an
    // RSA key of no size, which no enrollment survives.
    target = KeyForSignatureAlgorithm(walked.SignatureAlgorithm);
  } else {
    // The walked values are kept as they are. An Unset algorithm is later chosen from the key by
    // CreateCertificateRequest, and an algorithm of the other key family makes that function
    // refuse the request.
    target = walked;
  }
}

}  // namespace palvine
