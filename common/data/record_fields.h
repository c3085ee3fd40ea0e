/*
 * Turns one field list per record into three operations: writing the record as a JSON object,
 * decoding it through json::Reader, and reading it from a flat object. Each record specialises
 * Form with a name and a tuple of Field entries built by Of. Write, Decode and ReadFlat unpack
 * that tuple with std::apply and a fold, so fields are visited in list order. WriteMember and
 * ReadMember pick the codec call for each member type at compile time. Any type they do not list
 * is treated as a nested record, which recurses into Write or Decode and so needs its own Form.
 */
#pragma once
// A record's JSON form declared once: the list of its keys and members, in
// declaration order, drives writing, decoding and the flat reading, so no key
// can be spelled one way when written and another when read.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/data/records.h"

namespace palvine::fields {

// The key is a view, so it must point at storage that outlives every use, such as the literals and
// keys constants the forms pass.
template <class Record, class Member>
struct Field {
  std::string_view key;
  Member Record::*member;
};

// Deduces Record and Member from the member pointer, so field lists need no template arguments.
template <class Record, class Member>
constexpr Field<Record, Member> Of(std::string_view key, Member Record::*member) {
  return {key, member};
}

// Specialised once per record with `name` (the type name errors report) and
// `list`, a tuple of Field.
template <class Record>
struct Form;

// Lists are optional vectors, so an absent list (written as null) stays distinct from an empty one
// (written as []).
template <class T>
inline constexpr bool kIsList = false;
template <class T>
inline constexpr bool kIsList<std::optional<std::vector<T>>> = true;

// Declared ahead because WriteMember and ReadMember call them for nested records before their
// definitions.
template <class Record>
void Write(json::Writer& w, const Record& record);
template <class Record>
bool Decode(const json::Json& value, Record& out, std::string& error);

template <class Member>
void WriteMember(json::Writer& w, const Member& value) {
  if constexpr (std::is_same_v<Member, std::string> || std::is_same_v<Member, SecureString>) {
    w.String(value);
  } else if constexpr (std::is_same_v<Member, bool>) {
    w.Bool(value);
  } else if constexpr (std::is_same_v<Member, json::ByteString>) {
    w.Bytes(value);
  } else if constexpr (std::is_same_v<Member, Time>) {
    w.TimeValue(value);
  } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
    if (value) {
      w.String(*value);
    } else {
      w.Null();
    }
  } else if constexpr (kIsList<Member>) {
    if (!value) {
      w.Null();
      return;
    }
    w.BeginArray();
    // Each item goes back through WriteMember, so a list of records writes objects and a list of
    // strings writes strings.
    for (const auto& item : *value) WriteMember(w, item);
    w.EndArray();
  } else {
    fields::Write(w, value);
  }
}

template <class Member>
void ReadMember(json::Reader& r, std::string_view key, Member& out) {
  if constexpr (std::is_same_v<Member, std::string> || std::is_same_v<Member, SecureString>) {
    r.Text(key, out);
  } else if constexpr (std::is_same_v<Member, bool>) {
    r.Bool(key, out);
  } else if constexpr (std::is_same_v<Member, json::ByteString>) {
    r.Bytes(key, out);
  } else if constexpr (std::is_same_v<Member, Time>) {
    r.TimeValue(key, out);
  } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
    r.NullableText(key, out);
  } else if constexpr (std::is_same_v<Member, std::optional<std::vector<std::string>>>) {
    r.TextList(key, out);
  } else if constexpr (kIsList<Member>) {
    r.List(key, out, [](const json::Json& v, auto& item, std::string& error) { fields::Decode(v, item, error); });
  } else {
    r.Object(key, out, [](const json::Json& v, Member& item, std::string& error) { fields::Decode(v, item, error); });
  }
}

template <class Member>
void ReadFlatMember(const json::Json& doc, std::string_view key, Member& out) {
  if constexpr (std::is_same_v<Member, std::string>) {
    SecureString text = FlatSecret(doc, key);
    out.assign(text.data(), text.size());
  } else if constexpr (std::is_same_v<Member, SecureString>) {
    // The old secret is erased before the assignment replaces it.
    Erase(out);
    out = FlatSecret(doc, key);
  } else if constexpr (std::is_same_v<Member, bool>) {
    out = FlatBool(doc, key);
  } else {
    // The condition depends on Member, so it fails only when instantiated; a ReadFlat on a record
    // holding a Time or list does not compile.
    static_assert(!sizeof(Member), "a flat object holds only text and booleans");
  }
}

template <class Record>
void Write(json::Writer& w, const Record& record) {
  w.BeginObject();
  // Key returns the writer that WriteMember then fills, so each key is followed by its value, and
  // the object's key order is the list's order.
  std::apply([&](const auto&... field) { (WriteMember(w.Key(field.key), record.*field.member), ...); },
             Form<Record>::list);
  w.EndObject();
}

template <class Record>
bool Decode(const json::Json& value, Record& out, std::string& error) {
  // The error string is shared with the caller, so an error left by an earlier field or sibling
  // record also makes this return false.
  json::Reader r(value, Form<Record>::name, error);
  std::apply([&](const auto&... field) { (ReadMember(r, field.key, out.*field.member), ...); }, Form<Record>::list);
  return error.empty();
}

template <class Record>
void ReadFlat(const json::Json& doc, Record& out) {
  // Every field is assigned, so a key that is missing from doc resets its field to the empty value
  // or false.
  std::apply([&](const auto&... field) { (ReadFlatMember(doc, field.key, out.*field.member), ...); },
             Form<Record>::list);
}

}  // namespace palvine::fields
