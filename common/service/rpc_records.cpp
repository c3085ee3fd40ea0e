/*
 * Turns a CommonRequest into compact JSON such as {"method":"m","params":["a"]}, with params null
 * when unset. Decoding reads the reply's data and refuses any error member that is not null.
 */
#include "common/service/rpc_records.h"

#include "common/utilities/json_codec.h"

namespace palvine {

namespace {
constexpr std::string_view kResponseRecord = "CommonResponse";
}

// Erases both strings and resets Parameters, so a request encoded after Wipe has null params.
void CommonRequest::Wipe() {
  Erase(Method);
  if (Parameters) {
    for (auto& p : *Parameters) Erase(p);
    Parameters.reset();
  }
}

SecureBytes EncodeCommonRequest(const CommonRequest& request) {
  json::Writer out(json::Style::Compact);
  out.BeginObject().Field(kRequestMethodKey, request.Method).Key(kRequestParamsKey);
  if (request.Parameters) {
    out.BeginArray();
    for (const auto& p : *request.Parameters) out.String(p);
    out.EndArray();
  } else {
    out.Null();
  }
  out.EndObject();
  return out.TakeBytes();
}

bool DecodeCommonResponse(std::string_view text, CommonResponse& out, std::string& error) {
  // `out` is reset first and again on failure, so a failed decode never leaves partial data.
  out = CommonResponse{};
  json::Json doc;
  if (!json::Parse(text, doc, error)) return false;
  // A top-level null decodes like an empty object; another kind fails here.
  std::string cause;
  json::Reader reader(doc, kResponseRecord, cause);
  const json::Json* err = doc.is_object() ? json::Find(doc, kResponseErrorKey) : nullptr;
  if (err != nullptr) {
    out.ErrPresent = true;
    // The service's error has no decodable form: any value but null fails.
    if (!err->is_null()) reader.TypeError(kResponseErrorKey, *err, "error");
  }
  reader.Text(kResponseDataKey, out.Data);
  if (!reader.Ok()) {
    error = cause;
    out = CommonResponse{};
    return false;
  }
  return true;
}

}  // namespace palvine
