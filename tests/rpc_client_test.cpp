/*
 * Tests the client that calls the local service over Go's net/rpc with gob encoding, from the raw
 * bytes up to the logged result. The gob tests encode a call and compare it byte for byte with a
 * captured call, and they feed replies to ReadReply from memory to pin its limits and error texts.
 * The JSON tests cover the request and response codec. The end-to-end tests run DORPC and
 * CallLocalService against NetService, a service that follows a JSON scenario, or against
 * RawRpcPeer, a peer that sends fixed bytes. The failure table runs as a parameterised suite: each
 * row builds a stage that stays alive until the call is over, and the test then checks the single
 * [ERRO] line in the log read back through LogFile.
 */
#include "common/service/rpc_client.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "common/logger/log.h"
#include "common/service/gob_rpc.h"
#include "common/service/rpc_records.h"
#include "lib/palvine.h"
#include "tests/support/net_service.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::NetService;
using test::RawRpcPeer;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A uid other than the test process's own. It is handed to chown and to NetService so that the
// port file or the listening socket belongs to someone else. Cases that use it need root and are
// skipped without it.
constexpr uid_t kOtherUser = 65534;

// Each int is cut to a char, so a byte table can be joined with plain text fields using + when a
// message is built.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Copies the bytes into a plain std::string so that EXPECT_EQ can compare them with literals and
// print them when a check fails.
std::string Text(const SecureBytes& bytes) { return std::string(AsText(bytes)); }

// The client's bytes after the handshake in a call captured between Go's own
// net/rpc client and server, request {"method":"delete_network","params":["a","b"]}.
const std::string kVerifiedJson = R"({"method":"delete_network","params":["a","b"]})";
// The JSON body is the last part of the call, so EncodeCall must end its output with the request
// text unchanged.
const std::string kVerifiedCall =
    Bytes({0x2f, 0xff, 0x81, 0x03, 0x01, 0x01, 0x07}) + "Request" + Bytes({0x01, 0xff, 0x82, 0x00, 0x01, 0x02, 0x01, 0x0d}) +
    "ServiceMethod" + Bytes({0x01, 0x0c, 0x00, 0x01, 0x03}) + "Seq" + Bytes({0x01, 0x06, 0x00, 0x00, 0x00}) +
    Bytes({0x18, 0xff, 0x82, 0x01, 0x13}) + "Service.UIToService" + Bytes({0x00}) + Bytes({0x31, 0x0c, 0x00, 0x2e}) +
    kVerifiedJson;

// The engine log of one test, read back when the test is done with it.
class LogFile {
 public:
  // Opens the engine log named "ui" in a new temporary folder, which is why Finish reads back
  // ui.log from that folder.
  LogFile() { Lib_LogInit("ui", dir_.path().c_str()); }
  ~LogFile() { Finish(); }
  // The open_ flag makes sure Lib_LogClose runs only once, whether Finish is called by the test or
  // later by the destructor. Calling Finish again only reads the file again.
  std::string Finish() {
    if (open_) Lib_LogClose();
    open_ = false;
    return ReadFile(dir_ / "ui.log");
  }

 private:
  // The destructor body runs before members are destroyed, so the log is closed before the TempDir
  // and its file go away.
  TempDir dir_;
  bool open_ = true;
};

TEST(GobCall, EncodesTheBytesOfGosOwnClient) {
  EXPECT_EQ(Text(gob::EncodeCall(kServiceMethod, kVerifiedJson)), kVerifiedCall);

  // Lengths of 128 and more take a count byte and big-endian bytes.
  std::string json(200, 'x');
  // The last 206 bytes are the 200-byte body plus the 6 bytes just ahead of it. Only those 6 bytes
  // are compared.
  std::string call = Text(gob::EncodeCall(kServiceMethod, json));
  std::string tail = call.substr(call.size() - 206);
  EXPECT_EQ(tail.substr(0, 6), Bytes({0xff, 0xcc, 0x0c, 0x00, 0xff, 0xc8}));
  // The same check is done for a 70000-byte body, comparing the 10 bytes ahead of it.
  std::string big = Text(gob::EncodeCall(kServiceMethod, std::string(70000, 'y')));
  EXPECT_EQ(big.substr(big.size() - 70000 - 10, 10), Bytes({0xfd, 0x01, 0x11, 0x76, 0x0c, 0x00, 0xfd, 0x01, 0x11, 0x70}));
}

// Reply bytes from memory; reading past them is the peer closing.
class MemorySource : public gob::ByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  // A read is all or nothing. A request for more bytes than remain fails with "unexpected EOF" and
  // moves pos_ nowhere. Comparing with size() - pos_ cannot overflow, because pos_ never goes past
  // size().
  bool Read(uint8_t* out, size_t size, std::string& error) override {
    if (size > bytes_.size() - pos_) {
      error = "unexpected EOF";
      return false;
    }
    std::memcpy(out, bytes_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  // Lets a test check that the reader stopped exactly at the end of a reply and left later bytes
  // unread.
  size_t consumed() const { return pos_; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// A success reply as Go's server sends it when its Response type has id 66.
const std::string kResponseType =
    Bytes({0x3a, 0xff, 0x83, 0x03, 0x01, 0x01, 0x08}) + "Response" + Bytes({0x01, 0xff, 0x84, 0x00, 0x01, 0x03, 0x01, 0x0d}) +
    "ServiceMethod" + Bytes({0x01, 0x0c, 0x00, 0x01, 0x03}) + "Seq" + Bytes({0x01, 0x06, 0x00, 0x01, 0x05}) + "Error" +
    Bytes({0x01, 0x0c, 0x00, 0x00, 0x00});
const std::string kReplyJson = R"({"error":null,"data":"ok"})";
// Made of kResponseType, then a header, then a body message that carries kReplyJson. The tests
// below cut this reply, change single bytes in it, or swap its header.
const std::string kSuccessReply = kResponseType + Bytes({0x18, 0xff, 0x84, 0x01, 0x13}) + "Service.UIToService" +
                                  Bytes({0x00, 0x1d, 0x0c, 0x00, 0x1a}) + kReplyJson;

// The trailing text must stay unread: consumed() has to equal kSuccessReply.size() exactly.
TEST(GobReply, ReadsGosReplyAndNothingAfterIt) {
  MemorySource in(kSuccessReply + "trailing bytes of nothing");
  std::string body, error;
  ASSERT_TRUE(gob::ReadReply(in, kServiceMethod, body, error)) << error;
  EXPECT_EQ(body, kReplyJson);
  EXPECT_EQ(in.consumed(), kSuccessReply.size());
}

// Each row keeps the type definition and the body and replaces only the header. The expected text
// pins ReadReply's exact error. In the first row the method name differs in its last letter. In
// the second the name is kept but the bytes after it change. Both must be refused as answers to
// another call.
TEST(GobReply, ChecksMethodAndSequence) {
  struct Case {
    std::string header;
    const char* cause;
  } cases[] = {
      {Bytes({0x18, 0xff, 0x84, 0x01, 0x13}) + "Service.UIToServicf" + Bytes({0x00}), "gob: response for another call"},
      {Bytes({0x1a, 0xff, 0x84, 0x01, 0x13}) + "Service.UIToService" + Bytes({0x01, 0x01, 0x00}),
       "gob: response for another call"},
      // Field delta past the last field.
      {Bytes({0x18, 0xff, 0x84, 0x04, 0x13}) + "Service.UIToService" + Bytes({0x00}), "gob: field number out of range"},
      // A value of a type never defined.
      {Bytes({0x18, 0xff, 0x86, 0x01, 0x13}) + "Service.UIToService" + Bytes({0x00}),
       "gob: response header of unknown type 67"},
  };
  for (const auto& c : cases) {
    // The body bytes are the same ones that follow the header in kSuccessReply.
    MemorySource in(kResponseType + c.header + Bytes({0x1d, 0x0c, 0x00, 0x1a}) + kReplyJson);
    std::string body, error;
    EXPECT_FALSE(gob::ReadReply(in, kServiceMethod, body, error));
    EXPECT_EQ(error, c.cause);
  }
}

// Type definitions a reader must not keep: fields per struct and types are
// bounded, and so is the reply as a whole.
TEST(GobReply, DefinitionsAreBounded) {
  // Builds one type-definition message for the given id, whose struct has `fields` fields written
  // as single zero bytes. The whole message is prefixed with its length from AppendUint, so a
  // large field count makes a long message.
  auto definition = [](int id, size_t fields) {
    SecureBytes payload;
    gob::AppendInt(payload, -id);
    for (int b : {0x03, 0x01, 0x01, 0x01, int{'T'}, 0x01}) payload.push_back(static_cast<uint8_t>(b));
    gob::AppendInt(payload, id);
    payload.push_back(0x00);
    payload.push_back(0x01);
    gob::AppendUint(payload, fields);
    payload.insert(payload.end(), fields, 0x00);
    payload.push_back(0x00);
    payload.push_back(0x00);
    SecureBytes message;
    gob::AppendUint(message, payload.size());
    message.insert(message.end(), payload.begin(), payload.end());
    return Text(message);
  };
  std::string eightTypes;
  // Ids 70 to 76 give seven definitions. Together with the Response type inside kSuccessReply that
  // makes eight, which still reads. nineTypes adds id 77, which makes nine.
  for (int id = 70; id < 77; ++id) eightTypes += definition(id, 3);  // with Response: eight
  std::string nineTypes = eightTypes + definition(77, 3);
  // The row with two million fields expects the length error, not the field-count error, although
  // its count is also above 64.
  struct Case {
    const char* what;
    std::string reply;
    const char* error;  // empty: the reply reads
  } cases[] = {
      {"64 fields", definition(70, 64) + kSuccessReply, ""},
      {"65 fields", definition(70, 65) + kSuccessReply, "gob: struct of more than 64 fields"},
      {"two million empty fields", definition(70, 2000000) + kSuccessReply, "gob: reply longer than 1048576 bytes"},
      {"eight types", eightTypes + kSuccessReply, ""},
      {"nine types", nineTypes + kSuccessReply, "gob: more than 8 types defined"},
      {"a reply of 1 MiB", kResponseType + kSuccessReply.substr(kResponseType.size(), 25) +
                                  Text([] {
                                    // The body string alone is 1 << 20 = 1048576 bytes. With its
                                    // prefix bytes, the reply goes past the stated limit.
                                    SecureBytes m;
                                    SecureBytes payload{0x0c, 0x00};
                                    gob::AppendString(payload, std::string(1 << 20, 'x'));
                                    gob::AppendUint(m, payload.size());
                                    m.insert(m.end(), payload.begin(), payload.end());
                                    return m;
                                  }()),
       "gob: reply longer than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource in(c.reply);
    std::string body, error;
    bool read = gob::ReadReply(in, kServiceMethod, body, error);
    // A row succeeds exactly when its expected error is empty, and the error text must then stay
    // empty too.
    EXPECT_EQ(read, std::string(c.error).empty()) << error;
    EXPECT_EQ(error, c.error);
  }
}

// Every message is the same type definition and no reply ever comes. The expected cause is the
// 16-message limit, not the limit on types.
TEST(GobReply, EndlessTypeDefinitionsStop) {
  std::string many;
  for (int i = 0; i < 100; ++i) many += kResponseType;
  MemorySource in(many);
  std::string body, error;
  EXPECT_FALSE(gob::ReadReply(in, kServiceMethod, body, error));
  EXPECT_EQ(error, "gob: no reply within 16 messages");
}

// Every cut and every one-byte change of a valid reply ends in a verdict,
// within the bytes given (the sanitizer build checks the reads).
TEST(GobReply, DamagedRepliesNeverOverreadOrHang) {
  std::string body, error;
  // Each prefix shorter than the full reply, including the empty one, must be refused.
  for (size_t cut = 0; cut < kSuccessReply.size(); ++cut) {
    MemorySource in(kSuccessReply.substr(0, cut));
    EXPECT_FALSE(gob::ReadReply(in, kServiceMethod, body, error)) << cut;
  }
  // Seven byte values are tried at every position. The result is ignored; each call only has to
  // return, and the sanitizer build checks that no read goes outside the buffer.
  for (size_t at = 0; at < kSuccessReply.size(); ++at) {
    for (int value : {0x00, 0x01, 0x7f, 0x80, 0xf8, 0xfe, 0xff}) {
      std::string damaged = kSuccessReply;
      damaged[at] = static_cast<char>(value);
      MemorySource in(damaged);
      gob::ReadReply(in, kServiceMethod, body, error);  // either verdict will do
    }
  }
}

TEST(CommonRequest, IsCompactJsonWithTheSharedEscaping) {
  CommonRequest request{"add_network_connection", std::vector<std::string>{"Büro \"5G\"", "a<b>&c", ""}};
  EXPECT_EQ(Text(EncodeCommonRequest(request)),
            R"({"method":"add_network_connection","params":["Büro \"5G\"","a\u003cb\u003e\u0026c",""]})");
  EXPECT_EQ(Text(EncodeCommonRequest(CommonRequest{"m", std::nullopt})), R"({"method":"m","params":null})");
}

// Keys are matched regardless of letter case. A missing error member counts the same as null. Any
// other error value, or data that is not a string, is refused with the stated message.
TEST(CommonResponse, OnlyANullOrMissingErrorDecodes) {
  struct Case {
    const char* text;
    bool ok;
    const char* dataOrCause;
  } cases[] = {
      {R"({"error":null,"data":"done"})", true, "done"},
      {R"({"data":"no error member"})", true, "no error member"},
      {R"({"error":null})", true, ""},
      {R"({"ERROR":null,"Data":"any case"})", true, "any case"},
      {R"({"error":"failed","data":"x"})", false,
       "json: cannot unmarshal string into field CommonResponse.error of type error"},
      {R"({"error":{},"data":""})", false, "json: cannot unmarshal object into field CommonResponse.error of type error"},
      {R"({"error":false})", false, "json: cannot unmarshal bool into field CommonResponse.error of type error"},
      {R"({"error":null,"data":5})", false, "json: cannot unmarshal number into field CommonResponse.data of type string"},
      {R"(["error"])", false, "json: cannot unmarshal array into value of type CommonResponse"},
      {"not json", false, "invalid character at offset 2"},
      {"", false, "unexpected end of JSON input"},
  };
  for (const auto& c : cases) {
    CommonResponse reply;
    std::string error;
    bool ok = DecodeCommonResponse(c.text, reply, error);
    EXPECT_EQ(ok, c.ok) << c.text;
    // A success is checked by its Data and a failure by its error text.
    EXPECT_EQ(ok ? reply.Data : error, c.dataOrCause) << c.text;
  }
}

// The scenario gives delete_network two answers, used in order: "first", then 100000 'z' bytes.
TEST(LocalService, RoundTripWithTheGoService) {
  NetService service;
  std::string large(100000, 'z');
  service.SetScenario(R"({"delete_network": [{"data": "first"}, {"data": ")" + large + R"("}]})");

  std::string data, error;
  // DORPC returns whether the call worked and fills either data or error.
  ASSERT_TRUE(DORPC("delete_network", {"a", "b"}, data, error)) << error;
  EXPECT_EQ(data, "first");
  // A second call uses a new connection; large texts cross both ways.
  std::vector<std::string> params = {"Wi-Fi \"Büro\"", std::string(70000, 'p'), "pass<word>&"};
  ASSERT_TRUE(DORPC("delete_network", params, data, error)) << error;
  EXPECT_EQ(data, large);

  // The journal keeps both calls. The first raw request must equal the captured request JSON. The
  // second must equal what EncodeCommonRequest makes from the same params.
  auto journal = service.Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].method, "delete_network");
  EXPECT_EQ(journal[0].params, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(journal[0].raw, kVerifiedJson);
  EXPECT_EQ(journal[1].params, params);
  EXPECT_EQ(journal[1].raw, Text(EncodeCommonRequest(CommonRequest{"delete_network", params})));
}

TEST(LocalService, SendsExactlyTheBytesOfGosOwnClient) {
  // The peer in "ok" mode answers "ok" and records what the client sends after the handshake, so
  // the whole call can be compared with kVerifiedCall.
  RawRpcPeer peer("ok");
  std::string data, error;
  ASSERT_TRUE(DORPC("delete_network", {"a", "b"}, data, error)) << error;
  EXPECT_EQ(data, "ok");
  EXPECT_EQ(peer.Recorded(), kVerifiedCall);
}

TEST(LocalService, WaitsForAStalledServiceUntilItGoesAway) {
  NetService service;
  // With stall the service takes the call but never answers it.
  service.SetScenario(R"({"delete_network": {"stall": true}})");
  std::string data, error;
  // result starts as true, so a false value after join shows that DORPC itself returned false.
  bool result = true;
  // DORPC blocks while the service stalls, so it runs on another thread. Stopping the service
  // closes the connection, and the waiting read then ends with "unexpected EOF".
  std::thread call([&] { result = DORPC("delete_network", {"a", "b"}, data, error); });
  ASSERT_TRUE(test::WaitFor([&] { return service.Journal().size() == 1; }));
  service.Stop();
  call.join();
  EXPECT_FALSE(result);
  EXPECT_EQ(error, "unexpected EOF");
}

TEST(LocalService, SuccessLogsNothing) {
  NetService service;
  LogFile log;
  // A success writes no [ERRO] line at all.
  EXPECT_TRUE(CallLocalService("add_network_connection", {"n", "i"}));
  EXPECT_EQ(log.Finish().find("[ERRO]"), std::string::npos);
}

// The service's error text is its own: it stays inside its one log line and
// is cut at the quoting limit, however it is made.
TEST(LocalService, TheServicesErrorTextStaysInsideOneBoundedLine) {
  const std::string forged = "2001/02/03 04:05:06.000007 profile_store.cpp:80: [INFO]:Profile data updated";
  const std::string huge(300000, 'e');
  struct Row {
    const char* what;
    std::string error;   // as the service sends it
    std::string logged;  // after kErrorResult
  };
  // The second row expects the first kOutsideTextLimit bytes, then kOutsideTextCut, then the count
  // of dropped bytes (300000 minus the limit), then ")".
  const std::vector<Row> rows = {
      {"forged line", "refused\n" + forged + "\x1b[2J", "refused\\n" + forged + "\\x1b[2J"},
      {"300,000 bytes", huge,
       huge.substr(0, log::kOutsideTextLimit) + std::string(log::kOutsideTextCut) +
           std::to_string(huge.size() - log::kOutsideTextLimit) + ")"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    NetService service;
    // The "*" key makes the rpc_error apply to whatever method is called.
    service.SetScenario(nlohmann::json{{"*", {{"rpc_error", row.error}}}}.dump());
    LogFile log;
    EXPECT_FALSE(CallLocalService("delete_network", {"name", "identity"}));
    std::string text = log.Finish();
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    int errors = 0;
    for (const auto& line : test::SplitLines(text)) {
      // No line may start with the forged line's 27-character timestamp prefix, which would show a
      // second log line had been injected.
      EXPECT_FALSE(line.starts_with(forged.substr(0, 27))) << line;
      size_t tag = line.find("[ERRO]:");
      if (tag == std::string::npos) continue;
      ++errors;
      // Skipping the 7 characters of "[ERRO]:", the rest must be exactly kErrorResult followed by
      // the quoted text of the row.
      EXPECT_EQ(line.substr(tag + 7), std::string(kErrorResult) + row.logged);
    }
    // Exactly one error line is written for each failed call.
    EXPECT_EQ(errors, 1);
  }
}

// ---- failures: every one fails the call and logs "Error Result : " + cause ----

struct FailureCase {
  const char* name;
  // Sets the stage; what it returns lives until the call is over.
  std::function<std::shared_ptr<void>()> setup;
  std::string cause;  // expected within the logged cause
  // Rows with this flag are skipped unless the test runs as root.
  bool needsRoot = false;
};

// Returned as shared_ptr<void>, which still runs NetService's own deleter when the last owner lets
// go.
std::shared_ptr<void> GoServiceWith(const char* scenario) {
  auto service = std::make_shared<NetService>();
  service->SetScenario(scenario);
  return service;
}

// Starts a working service first, then lets the row change it, for example its port file, before
// the call is made.
std::shared_ptr<void> GoServiceThen(const std::function<void(NetService&)>& change) {
  auto service = std::make_shared<NetService>();
  change(*service);
  return service;
}

// The mode string picks the fixed behaviour of the RawRpcPeer.
std::shared_ptr<void> Raw(const char* mode) { return std::make_shared<RawRpcPeer>(mode); }

const FailureCase kFailures[] = {
    {"ErrorAsText", [] { return GoServiceWith(R"({"*": {"error": "cannot add"}})"); },
     "json: cannot unmarshal string into field CommonResponse.error of type error"},
    {"ErrorAsEmptyObject", [] { return GoServiceWith(R"({"*": {"error": {}}})"); },
     "json: cannot unmarshal object into field CommonResponse.error of type error"},
    {"RpcLevelError", [] { return GoServiceWith(R"({"*": {"rpc_error": "profile rejected"}})"); }, "profile rejected"},
    {"RpcLevelErrorInGosBytes", [] { return Raw("rpc-error"); }, "boom"},
    {"NotJsonReply", [] { return GoServiceWith(R"({"*": {"reply": "<html>"}})"); }, "invalid character at offset 1"},
    {"NotJsonReplyInGosBytes", [] { return Raw("not-json"); }, "invalid character at offset"},
    {"BadHandshake", [] { return Raw("bad-status"); }, "dial-http tcp 127.0.0.1:"},
    {"CloseBeforeReply", [] { return Raw("close"); }, "unexpected EOF"},
    {"ReplyShorterThanItsLength", [] { return Raw("short"); }, "unexpected EOF"},
    {"GarbageGob", [] { return Raw("garbage"); }, "gob: bad type id in definition"},
    {"HugeLength", [] { return Raw("huge"); }, "gob: message of 9223372036854775807 bytes is too long"},
    {"ManyEmptyFieldDefinitions", [] { return Raw("empty-fields"); }, "gob: struct of more than 64 fields"},
    {"LargestMessageOfFieldDefinitions", [] { return Raw("flood"); }, "gob: reply longer than 1048576 bytes"},
    {"EndlessTypeDefinitions", [] { return Raw("endless"); }, "gob: more than 8 types defined"},
    {"SilentListener", [] { return Raw("silent"); }, "dial-http tcp 127.0.0.1:"},
    {"NoReplyToTheCall", [] { return Raw("mute"); }, ": i/o timeout"},
    {"MissingPortFile",
     [] { return GoServiceThen([](NetService& s) { unlink(s.PortFile().c_str()); }); },
     "/service.rpc_lock: no such file or directory"},
    {"PortFileEndingInLineFeed",
     [] { return GoServiceThen([](NetService& s) { WriteFile(s.PortFile(), std::to_string(s.port()) + "\n", 0644); }); },
     R"(\n": invalid port)"},
    {"PortFileTooLong",
     [] { return GoServiceThen([](NetService& s) { WriteFile(s.PortFile(), std::string(65, '7'), 0644); }); },
     "/service.rpc_lock is too long"},
    {"PortFileWritableByOthers",
     [] { return GoServiceThen([](NetService& s) { chmod(s.PortFile().c_str(), 0646); }); },
     "/service.rpc_lock is writable by group or others"},
    {"PortFileWritableByGroup",
     [] { return GoServiceThen([](NetService& s) { chmod(s.PortFile().c_str(), 0664); }); },
     "/service.rpc_lock is writable by group or others"},
    {"PortFileOfAnotherUser",
     [] {
       // A failed chown throws, so the row fails loudly instead of testing a port file that still
       // belongs to the test user.
       return GoServiceThen([](NetService& s) {
         if (chown(s.PortFile().c_str(), kOtherUser, kOtherUser) != 0) throw std::runtime_error("chown");
       });
     },
     "/service.rpc_lock is owned by uid 65534, not by root or this user", true},
    {"PortFileIsAFolder",
     [] {
       return GoServiceThen([](NetService& s) {
         // The file is removed first so that a folder can be created at the same path.
         unlink(s.PortFile().c_str());
         mkdir(s.PortFile().c_str(), 0700);
       });
     },
     "/service.rpc_lock is not a regular file"},
    {"NobodyListens",
     [] {
       // The port of a running service is read before that service is ended, so nothing is
       // listening on it by the time of the call.
       auto service = std::make_shared<NetService>();
       std::string port = ReadFile(service->PortFile());
       std::string folder = service->folder();
       service.reset();  // the stand-in ends; its folder goes with it
       auto dir = std::make_shared<TempDir>();
       WriteFile(*dir / "service.rpc_lock", port, 0644);
       // Points the client at the new folder that holds the old port. Only a TempDir is returned,
       // so nothing listens on that port.
       setenv("SELVO_PALVINE_SERVICE_DIR", dir->path().c_str(), 1);
       return std::shared_ptr<void>(dir);
     },
     "connect: connection refused"},
    {"ListenerOfAnotherUser", [] { return std::shared_ptr<void>(std::make_shared<NetService>(kOtherUser)); },
     "the listening socket belongs to uid 65534, not to root or this user", true},
};

// gtest calls this to print a parameter, so a case shows up by its name instead of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class LocalServiceFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(LocalServiceFailure, FailsWithErrorResult) {
  const FailureCase& c = GetParam();
  // The skip comes before any change to the environment, so a skipped case leaves nothing to undo.
  if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // An unset variable is saved as empty, so a variable that was set but empty is unset again at
  // the end.
  std::string folderBefore = getenv("SELVO_PALVINE_SERVICE_DIR") ? getenv("SELVO_PALVINE_SERVICE_DIR") : "";
  // The stage is built before the log opens, so any lines it writes stay out of the checked text.
  auto stage = c.setup();
  // The reply wait is one second here, which lets the "mute" case end quickly with an i/o timeout.
  SetReplyWaitForTesting(std::chrono::seconds(1));

  LogFile log;
  // The sixth parameter is "secret", the password the last check looks for in the log.
  EXPECT_FALSE(CallLocalService("add_network_connection", {"name", "identity", "ca", "user", "key", "secret", "me"}));
  std::string text = log.Finish();
  auto lines = test::SplitLines(text);
  std::string line;
  // Keeps the last [ERRO] line when there is more than one.
  for (const auto& l : lines) {
    if (l.find("[ERRO]:") != std::string::npos) line = l;
  }
  // The file name in the line must be this test's, so CallLocalService logs the failure at its
  // caller's location.
  EXPECT_NE(line.find(" rpc_client_test.cpp:"), std::string::npos) << "logged on the caller's line: " << line;
  EXPECT_NE(line.find("[ERRO]:" + std::string(kErrorResult)), std::string::npos) << text;
  EXPECT_NE(line.find(c.cause), std::string::npos) << line;
  // The password never reaches the log.
  EXPECT_EQ(text.find("secret"), std::string::npos);

  // Only EXPECT checks come before this point, so the reset, the end of the stage and the restored
  // variable always run.
  ResetReplyWaitForTesting();
  stage.reset();
  if (folderBefore.empty()) {
    unsetenv("SELVO_PALVINE_SERVICE_DIR");
  } else {
    setenv("SELVO_PALVINE_SERVICE_DIR", folderBefore.c_str(), 1);
  }
}

// Each test instance is named after the name of its row.
INSTANTIATE_TEST_SUITE_P(Cases, LocalServiceFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(LocalService, AnotherUsersListenerNeverSeesTheRequest) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  NetService service(kOtherUser);
  std::string data, error;
  // The request carries "secret" as a parameter, the same as in the failure table.
  EXPECT_FALSE(DORPC("add_network_connection", {"n", "i", "c", "u", "k", "secret", "me"}, data, error));
  // An empty journal shows the client refused the listener before sending any request bytes.
  EXPECT_TRUE(service.Journal().empty());
  EXPECT_NE(error.find("uid 65534"), std::string::npos) << error;
}

}  // namespace
}  // namespace palvine
