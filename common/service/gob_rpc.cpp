/*
 * Encodes one net/rpc call in gob and decodes its reply. EncodeCall uses AppendUint, AppendInt and
 * AppendString to build three framed messages: the Request type definition, the header and the
 * string argument. ReadReply gets each message through ReadMessage, which checks the message
 * length and a budget for the whole reply. It walks each message with a Cursor. Messages with
 * negative ids carry type definitions, kept by id. The first value message is decoded as the
 * response header using its stored struct layout, and the next one must be the string reply.
 */
#include "common/service/gob_rpc.h"

#include <algorithm>
#include <map>
#include <vector>

namespace palvine::gob {

namespace {

// The request type is given the first user id, because it is the only type this client defines.
constexpr int64_t kRequestType = kFirstUserType;

// Field numbers of the type-definition records (wireType, structType,
// CommonType, fieldType) that gob sends for a struct.
constexpr int kWireStructField = 2;
constexpr int kStructCommonField = 0;
constexpr int kStructFieldsField = 1;
constexpr int kCommonNameField = 0;
constexpr int kCommonIdField = 1;
constexpr int kFieldNameField = 0;
constexpr int kFieldIdField = 1;

// Frames a message as its byte count followed by the bytes, the same layout ReadMessage expects.
void AppendMessage(SecureBytes& out, const SecureBytes& payload) {
  AppendUint(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
}

struct FieldDef {
  std::string name;
  int64_t type = 0;
};

// A type the peer defined: only struct layouts matter to us.
struct TypeDef {
  bool isStruct = false;
  std::vector<FieldDef> fields;
};

// Bounds-checked reading inside one message; the first fault sticks.
class Cursor {
 public:
  explicit Cursor(const SecureBytes& bytes) : data_(bytes.data()), size_(bytes.size()) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  bool AtEnd() const { return pos_ == size_; }
  size_t Remaining() const { return size_ - pos_; }
  void Fail(std::string cause) {
    if (error_.empty()) error_ = std::move(cause);
  }

  uint64_t Uint() {
    if (!ok()) return 0;
    if (pos_ >= size_) {
      Fail("gob: truncated message");
      return 0;
    }
    uint8_t first = data_[pos_++];
    if (first < 0x80) return first;
    // Example: a first byte of 0xFE gives a count of 2. First bytes from 0x80 to 0xF7 give counts
    // above 8 and are refused.
    size_t count = static_cast<size_t>(256 - first);
    if (count > 8) {
      Fail("gob: invalid uint data length");
      return 0;
    }
    if (count > Remaining()) {
      Fail("gob: truncated message");
      return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | data_[pos_++];
    return value;
  }

  int64_t Int() {
    uint64_t u = Uint();
    // Zig-zag decoding: u = 6 gives 3, and u = 1 gives ~0, which is -1. The low bit holds the
    // sign.
    return (u & 1) ? static_cast<int64_t>(~(u >> 1)) : static_cast<int64_t>(u >> 1);
  }

  std::string Text() {
    uint64_t length = Uint();
    if (!ok()) return {};
    if (length > Remaining()) {
      Fail("gob: truncated message");
      return {};
    }
    // The length was already checked against Remaining(), so the copy stays inside the message.
    std::string text(reinterpret_cast<const char*>(data_ + pos_), static_cast<size_t>(length));
    pos_ += static_cast<size_t>(length);
    return text;
  }

  // Next field number of a struct, or -1 at its end. Numbers only grow.
  int NextField(int current, int fieldCount) {
    uint64_t delta = Uint();
    if (!ok() || delta == 0) return -1;
    // A field can only reach fieldCount - 1. Example: from field 0 in a two-field struct, the
    // largest delta allowed is 1. Checking in unsigned also refuses huge deltas before they are
    // cast to int.
    if (delta > static_cast<uint64_t>(fieldCount - current - 1)) {
      Fail("gob: field number out of range");
      return -1;
    }
    return current + static_cast<int>(delta);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::string error_;
};

// The field lists of the definition records are fixed by gob; reading them
// with the field counts below rejects anything else.
void ReadFieldType(Cursor& in, FieldDef& out) {
  for (int f = in.NextField(-1, 2); f >= 0; f = in.NextField(f, 2)) {
    if (f == kFieldNameField) out.name = in.Text();
    if (f == kFieldIdField) out.type = in.Int();
  }
}

void ReadCommonType(Cursor& in) {
  for (int f = in.NextField(-1, 2); f >= 0; f = in.NextField(f, 2)) {
    // The name and id are read only to move past them. The definition's id comes from the
    // message's own type id.
    if (f == kCommonNameField) in.Text();
    if (f == kCommonIdField) in.Int();
  }
}

void ReadStructType(Cursor& in, TypeDef& out) {
  out.isStruct = true;
  for (int f = in.NextField(-1, 2); f >= 0; f = in.NextField(f, 2)) {
    if (f == kStructCommonField) ReadCommonType(in);
    if (f == kStructFieldsField) {
      // The count is checked before any field is read, so the vector grows to at most
      // kMaxStructFields.
      uint64_t count = in.Uint();
      if (count > kMaxStructFields) {
        in.Fail("gob: struct of more than " + std::to_string(kMaxStructFields) + " fields");
        return;
      }
      // Stops at the first fault, so a bad count cannot drive reads on a failed cursor.
      for (uint64_t i = 0; i < count && in.ok(); ++i) {
        FieldDef field;
        ReadFieldType(in, field);
        out.fields.push_back(std::move(field));
      }
    }
  }
}

// wireType has seven alternatives; only StructT (field 2) is read, other
// kinds are remembered as "not a struct" and their message skipped.
void ReadTypeDefinition(Cursor& in, TypeDef& out) {
  int f = in.NextField(-1, 7);
  if (!in.ok()) return;
  if (f < 0) {
    in.Fail("gob: empty type definition");
    return;
  }
  // Kinds other than structs are left unread. ReadReply discards the rest of the message and
  // stores the type as not a struct.
  if (f != kWireStructField) return;
  ReadStructType(in, out);
  // StructT must be the last field of wireType, and the message must end there.
  if (in.ok() && in.NextField(f, 7) >= 0) in.Fail("gob: bad type definition");
  if (in.ok() && !in.AtEnd()) in.Fail("gob: extra data in type definition");
}

struct ResponseHeader {
  std::string serviceMethod;
  uint64_t seq = 0;
  std::string error;
};

// Decodes a struct value by its definition; only the three header fields are
// kept, other fields of simple types are read past.
void ReadHeader(Cursor& in, const TypeDef& def, ResponseHeader& out) {
  int count = static_cast<int>(def.fields.size());
  for (int f = in.NextField(-1, count); f >= 0; f = in.NextField(f, count)) {
    // The index is in range because NextField bounded f by the field count.
    const FieldDef& field = def.fields[static_cast<size_t>(f)];
    switch (field.type) {
      case kStringType:
      case kBytesType: {
        std::string text = in.Text();
        // Byte-slice fields are read past. Only string fields can fill the header.
        if (field.type != kStringType) break;
        if (field.name == "ServiceMethod") out.serviceMethod = std::move(text);
        if (field.name == "Error") out.error = std::move(text);
        break;
      }
      case kUintType: {
        uint64_t value = in.Uint();
        if (field.name == "Seq") out.seq = value;
        break;
      }
      case kBoolType:
      case kIntType:
      // In gob, bools, ints and floats are each one unsigned integer, so reading one Uint skips
      // them.
      case kFloatType: in.Uint(); break;
      default: in.Fail("gob: unsupported field type in response header"); return;
    }
  }
  // Types are checked by name across the whole definition, including fields that were not sent
  // because they held zero values.
  for (const auto& field : def.fields) {
    bool string = field.name == "ServiceMethod" || field.name == "Error";
    if ((string && field.type != kStringType) || (field.name == "Seq" && field.type != kUintType)) {
      in.Fail("gob: response field " + field.name + " has the wrong type");
    }
  }
}

// The stream counterpart of Cursor::Uint, used for the message length before the message itself is
// in memory.
bool ReadUintFrom(ByteSource& in, uint64_t& value, std::string& error) {
  uint8_t first = 0;
  if (!in.Read(&first, 1, error)) return false;
  if (first < 0x80) {
    value = first;
    return true;
  }
  size_t count = static_cast<size_t>(256 - first);
  if (count > 8) {
    error = "gob: invalid uint data length";
    return false;
  }
  // Eight bytes hold any count accepted above.
  uint8_t bytes[8];
  if (!in.Read(bytes, count, error)) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return true;
}

// `budget` is what is left of kMaxReplyBytes; the message's bytes come off it.
bool ReadMessage(ByteSource& in, SecureBytes& out, uint64_t& budget, std::string& error) {
  uint64_t length = 0;
  if (!ReadUintFrom(in, length, error)) return false;
  // Every message starts with a type id, so a zero length cannot be a message.
  if (length == 0) {
    error = "gob: empty message";
    return false;
  }
  if (length > kMaxMessageBytes) {
    error = "gob: message of " + std::to_string(length) + " bytes is too long";
    return false;
  }
  // The budget covers all messages of one reply together. Example: after 900 KB of definitions,
  // only about 100 KB remain for the header and the body.
  if (length > budget) {
    error = "gob: reply longer than " + std::to_string(kMaxReplyBytes) + " bytes";
    return false;
  }
  budget -= length;
  // Grown as bytes arrive, so a length the peer never sends costs nothing.
  constexpr size_t kChunk = 64 * 1024;
  out.clear();
  while (out.size() < length) {
    size_t chunk = std::min<size_t>(kChunk, static_cast<size_t>(length) - out.size());
    size_t at = out.size();
    // The buffer is resized before each read so it holds exactly the bytes received so far.
    out.resize(at + chunk);
    if (!in.Read(out.data() + at, chunk, error)) return false;
  }
  return true;
}

}  // namespace

void AppendUint(SecureBytes& out, uint64_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<uint8_t>(value));
    return;
  }
  uint8_t bytes[8];
  int count = 0;
  // Collects the value's bytes, least significant first. A value of 0x80 or more gives between 1
  // and 8 bytes.
  for (uint64_t v = value; v != 0; v >>= 8) bytes[count++] = static_cast<uint8_t>(v & 0xff);
  // Example: 256 gives the bytes 01 00, so 0xFE is written and then 01 00.
  out.push_back(static_cast<uint8_t>(256 - count));
  for (int i = count - 1; i >= 0; --i) out.push_back(bytes[i]);
}

void AppendInt(SecureBytes& out, int64_t value) {
  // Zig-zag encoding: -1 becomes 1 and 3 becomes 6, matching Cursor::Int.
  uint64_t u = value < 0 ? (~static_cast<uint64_t>(value) << 1) | 1 : static_cast<uint64_t>(value) << 1;
  AppendUint(out, u);
}

void AppendString(SecureBytes& out, std::string_view text) {
  AppendUint(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

SecureBytes EncodeCall(std::string_view serviceMethod, std::string_view argument) {
  SecureBytes out;
  out.reserve(argument.size() + 128);

  // wireType{StructT: structType{CommonType{"Request", 65},
  //   Field: [{"ServiceMethod", string}, {"Seq", uint}]}}
  SecureBytes definition;
  // A negative id marks a type definition for id 65.
  AppendInt(definition, -kRequestType);
  // The first delta runs from -1 to field 2, StructT.
  AppendUint(definition, kWireStructField + 1);
  AppendUint(definition, 1);  // structType.CommonType
  AppendUint(definition, 1);  // CommonType.Name
  AppendString(definition, "Request");
  AppendUint(definition, 1);  // CommonType.Id
  AppendInt(definition, kRequestType);
  // Ends CommonType.
  AppendUint(definition, 0);
  AppendUint(definition, 1);  // structType.Field
  // The field slice's length, followed by one fieldType record per field.
  AppendUint(definition, 2);
  for (auto [name, type] : {std::pair<std::string_view, int64_t>{"ServiceMethod", kStringType}, {"Seq", kUintType}}) {
    AppendUint(definition, 1);
    AppendString(definition, name);
    AppendUint(definition, 1);
    AppendInt(definition, type);
    AppendUint(definition, 0);
  }
  // The first 0 ends structType, and the next ends wireType.
  AppendUint(definition, 0);
  AppendUint(definition, 0);
  AppendMessage(out, definition);

  // Request{ServiceMethod: serviceMethod}; Seq 0 is a zero field and left out.
  SecureBytes header;
  // A positive id, so this is a value of the type defined above.
  AppendInt(header, kRequestType);
  AppendUint(header, 1);
  AppendString(header, serviceMethod);
  // Ends Request after its only non-zero field.
  AppendUint(header, 0);
  AppendMessage(out, header);

  // A value that is not a struct is sent as a single field with delta 0.
  SecureBytes body;
  body.reserve(argument.size() + 16);
  AppendInt(body, kStringType);
  AppendUint(body, 0);
  AppendString(body, argument);
  AppendMessage(out, body);
  return out;
}

bool ReadReply(ByteSource& in, std::string_view serviceMethod, std::string& body, std::string& error) {
  body.clear();
  std::map<int64_t, TypeDef> types;
  bool haveHeader = false;
  SecureBytes message;
  uint64_t budget = kMaxReplyBytes;
  // Definitions, the header and the body all count toward the message limit.
  for (int count = 0; count < kMaxReplyMessages; ++count) {
    if (!ReadMessage(in, message, budget, error)) return false;
    Cursor cursor(message);
    int64_t id = cursor.Int();
    if (cursor.ok() && id < 0) {
      // INT64_MIN cannot be negated. Ids below kFirstUserType would redefine predefined types.
      if (id == INT64_MIN || -id < kFirstUserType) {
        error = "gob: bad type id in definition";
        return false;
      }
      TypeDef def;
      ReadTypeDefinition(cursor, def);
      if (!cursor.ok()) {
        error = cursor.error();
        return false;
      }
      // Redefining a kept id is still allowed when the map is full.
      if (types.size() == kMaxKeptTypes && types.count(-id) == 0) {
        error = "gob: more than " + std::to_string(kMaxKeptTypes) + " types defined";
        return false;
      }
      types[-id] = std::move(def);
      continue;
    }
    // The first value message after the definitions is the header.
    if (cursor.ok() && !haveHeader) {
      auto found = types.find(id);
      if (found == types.end() || !found->second.isStruct) {
        error = "gob: response header of unknown type " + std::to_string(id);
        return false;
      }
      ResponseHeader header;
      ReadHeader(cursor, found->second, header);
      if (cursor.ok() && !cursor.AtEnd()) cursor.Fail("gob: extra data in response header");
      if (!cursor.ok()) {
        error = cursor.error();
        return false;
      }
      // The service's own failure; what follows it is a placeholder.
      if (!header.error.empty()) {
        error = header.error;
        return false;
      }
      // The header must answer this call's method with sequence number 0, the values EncodeCall
      // sent.
      if (header.serviceMethod != serviceMethod || header.seq != 0) {
        error = "gob: response for another call";
        return false;
      }
      haveHeader = true;
      continue;
    }
    // After the header, the next value message is the reply. Its type must be the predefined
    // string type.
    if (cursor.ok()) {
      if (id != kStringType) {
        error = "gob: reply of type " + std::to_string(id) + " is not a string";
        return false;
      }
      // A single non-struct value starts with a zero delta, as EncodeCall writes for the argument.
      if (cursor.Uint() != 0 && cursor.ok()) cursor.Fail("gob: bad string value");
      body = cursor.Text();
      if (cursor.ok() && !cursor.AtEnd()) cursor.Fail("gob: extra data in reply");
      if (!cursor.ok()) {
        error = cursor.error();
        // A failed read leaves no partial reply in `body`.
        body.clear();
        return false;
      }
      return true;
    }
    // The cursor failed while reading the message's type id.
    error = cursor.error();
    return false;
  }
  error = "gob: no reply within " + std::to_string(kMaxReplyMessages) + " messages";
  return false;
}

}  // namespace palvine::gob
