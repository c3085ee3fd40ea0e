#pragma once
// The key and signature algorithm an EST server asks for (its csrattrs
// answer), reduced to one record.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace palvine {

enum class CSRSignatureAlgorithm {
  Unset,
  SHA256WithRSA,
  SHA384WithRSA,
  SHA512WithRSA,
  ECDSAWithSHA256,
  ECDSAWithSHA384,
  ECDSAWithSHA512,
};

enum class CSRCurve { None, P256, P384, P521 };

struct CSRAttributes {
  CSRSignatureAlgorithm SignatureAlgorithm = CSRSignatureAlgorithm::Unset;
  std::string KeyType;  // kKeyTypeRSA, kKeyTypeEC or empty
  int KeySizeRSA = 0;
  CSRCurve CurveEC = CSRCurve::None;

  bool operator==(const CSRAttributes&) const = default;
};

inline constexpr std::string_view kKeyTypeRSA = "RSA";
inline constexpr std::string_view kKeyTypeEC = "EC";

// Log texts of the attribute walk.
inline constexpr std::string_view kErrorInUnmarshall = "Error in unmarshall : ";
inline constexpr std::string_view kRecommendedRSAKeyLen = "Recommended RSA KeyLen : ";
inline constexpr std::string_view kFoundInteger = "Found integer : ";
inline constexpr std::string_view kUnknownOID = "Unknown OID : ";
inline constexpr std::string_view kUnknownAsn1Tag = "Unknown asn1 tag : ";
inline constexpr std::string_view kRecommendedSignatureAlgorithm = "Recommended Signature Algorithm is : ";
inline constexpr std::string_view kRecommendedKeyType = "Recommended KeyType is : ";
inline constexpr std::string_view kECRecommendedCurve = "EC recommended curve : ";
inline constexpr std::string_view kFailedToUnmarshalOID = "Failed to unmarshal OID:";
inline constexpr std::string_view kFailedToUnmarshalInteger = "Failed to unmarshal INTEGER:";
inline constexpr std::string_view kUnknown = "UNKNOWN";
inline constexpr std::string_view kCSRAttributesLinesNotLogged = "CSR attributes: further elements not logged: ";

// Lines one walk writes at most; the rest are counted in one line.
inline constexpr size_t kMaxCSRAttributesLogLines = 300;

// Nesting deeper than this is treated as undecodable, so a hostile answer
// cannot exhaust the stack.
inline constexpr int kMaxCSRAttributesDepth = 32;

// "SHA256-RSA" … "ECDSA-SHA512"; "0" when unset.
std::string_view SignatureAlgorithmName(CSRSignatureAlgorithm algorithm);
// "P-256", "P-384", "P-521"; empty for none.
std::string_view CurveName(CSRCurve curve);

// RSA 2048 with SHA-256 with RSA.
CSRAttributes DefaultCSRAttributes();

// One DER element: identifier, length and content octets.
struct Asn1Element {
  int tagClass = 0;  // 0 universal, 1 application, 2 context-specific, 3 private
  bool constructed = false;
  uint32_t tag = 0;
  std::span<const uint8_t> content;
  std::span<const uint8_t> encoding;  // the whole element
};

// Reads the first element of `input`; `rest` gets what follows it. Fails on
// truncation, indefinite or non-minimal lengths and non-minimal tag numbers,
// with the cause in `error`.
bool DecodeAsn1Element(std::span<const uint8_t> input, Asn1Element& element, std::span<const uint8_t>& rest,
                       std::string& error);

// Dotted text of a universal OBJECT IDENTIFIER element, else kUnknown (logged).
std::string ParseAsn1OID(const Asn1Element& element);
// Decimal text of a universal INTEGER element of any size, else kUnknown (logged).
std::string ParseAsn1Integer(const Asn1Element& element);

// Walks a list of sibling DER elements and fills `attributes` from the OIDs
// and RSA key sizes it meets.
void ParseCSRAttributes(std::span<const uint8_t> der, CSRAttributes& attributes, bool rsaOidSeen,
                        bool inRsaSizeSet);

// Reads a csrattrs answer body (standard base64, line breaks allowed) into
// `target`; any answer that leaves the key undescribed gives the default.
void setCSRAttributes(std::string_view body, CSRAttributes& target);

}  // namespace palvine
