// Installing and removing a profile's connections through the Go stand-in of
// the local network service, with NetworkManager on a private bus and the
// files in a temporary home folder.

#include "common/network_connections.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/data/csr.h"
#include "common/service/rpc_client.h"
#include "common/utilities/device_identity_for_testing.h"
#include "common/utilities/pkcs12.h"
#include "tests/support/command.h"
#include "tests/support/log_capture.h"
#include "tests/support/net_service.h"
#include "tests/support/nm_mock.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::CaptureFd;
using test::Erro;
using test::FileExists;
using test::Info;
using test::LogCapture;
using test::NetService;
using test::ReadFile;
using test::RemoveTree;
using test::RunCommand;
using test::ScopedEnv;
using test::ServiceRequest;
using test::SystemBusMock;
using test::TempDir;
using test::Warn;
using test::WriteFile;

// Login name the identity stub returns; it is also the last parameter of every installation call.
constexpr const char* kLogin = "tester";

// Runs openssl with args, fails the current test on a non-zero status naming the subcommand, and
// returns the output.
std::string Openssl(std::vector<std::string> args) {
  args.insert(args.begin(), "openssl");
  auto run = RunCommand(args);
  EXPECT_EQ(run.status, 0) << args[1] << ": " << run.output;
  return run.output;
}

// Counts PEM certificate blocks by their BEGIN markers; each search restarts one character past
// the previous hit.
int CountCertificates(std::string_view text) {
  int count = 0;
  for (size_t at = text.find("BEGIN CERTIFICATE"); at != std::string_view::npos;
       at = text.find("BEGIN CERTIFICATE", at + 1)) {
    ++count;
  }
  return count;
}

// A device key from the engine's own generator with its certificate, issued
// by a throwaway CA.
struct Credential {
  std::string certificate;  // issued certificate, then the CA: the enrollment answer
  // The issued certificate alone, without the CA.
  std::string leaf;
  std::string privateKey;
  std::string password;
  // Chooses whether the key is installed as a PKCS#12 file or a PEM key file.
  bool isEC = false;
};

// The signing CA is made once in a static temporary folder and reused by every later call. The key
// and request come from GenerateCSRData, with its standard-error output captured to keep test
// output quiet, and openssl signs the DER request with a fixed serial.
Credential Issue(const CSRAttributes& attributes, const std::string& name) {
  static TempDir ca;
  if (!FileExists(ca / "ca.pem")) {
    Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
             ca / "ca.key", "-out", ca / "ca.pem", "-subj", "/CN=Issuing CA", "-days", "2"});
  }
  CSRData data;
  {
    CaptureFd quiet(STDERR_FILENO);
    data = GenerateCSRData(attributes);
  }
  EXPECT_TRUE(data.ok);
  WriteFile(ca / (name + ".der"), std::string(data.requestDer.begin(), data.requestDer.end()));
  Openssl({"x509", "-req", "-inform", "DER", "-in", ca / (name + ".der"), "-CA", ca / "ca.pem", "-CAkey",
           ca / "ca.key", "-set_serial", "9", "-days", "1", "-out", ca / (name + ".pem")});
  Credential credential;
  credential.leaf = ReadFile(ca / (name + ".pem"));
  // The enrollment answer: the leaf followed by the CA certificate.
  credential.certificate = credential.leaf + ReadFile(ca / "ca.pem");
  credential.privateKey = std::string(AsText(data.privateKey));
  credential.password = std::string(AsText(data.password));
  credential.isEC = data.isEC;
  return credential;
}

// Built on first use and shared by every test, so all tests see the same EC key and certificate.
const Credential& EcCredential() {
  static const Credential credential = [] {
    CSRAttributes attributes;
    attributes.KeyType = kKeyTypeEC;
    attributes.CurveEC = CSRCurve::P256;
    return Issue(attributes, "ec");
  }();
  return credential;
}

const Credential& RsaCredential() {
  static const Credential credential = [] {
    CSRAttributes attributes;
    attributes.KeyType = kKeyTypeRSA;
    attributes.KeySizeRSA = 2048;
    return Issue(attributes, "rsa");
  }();
  return credential;
}

// Two CAs of the network's authentication servers, as one server_trust_ca text.
const std::string& NetworkCas() {
  // Two self-signed certificates concatenated into one PEM text; the key files made alongside them
  // are discarded with the folder.
  static const std::string text = [] {
    TempDir dir;
    std::string all;
    for (const char* name : {"Network CA 1", "Network CA 2"}) {
      Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
               dir / "k.pem", "-out", dir / "c.pem", "-subj", std::string("/CN=") + name, "-days", "2"});
      all += ReadFile(dir / "c.pem");
    }
    return all;
  }();
  return text;
}

// A profile holding only the credential; the Set helpers add the networks.
PalvineProfile WithCredential(const Credential& credential) {
  PalvineProfile profile;
  profile.McertPublicPEM = ByteString::FromText(credential.certificate);
  profile.McertPrivatePEM = ByteString::FromText(credential.privateKey);
  profile.McertPassword = credential.password;
  profile.McertIsEC = credential.isEC;
  return profile;
}

// Every network helper gives the network the same two-certificate trust text.
void SetPasspoint(PalvineProfile& p, std::string ssid, std::string identity, bool dualWired = false) {
  p.MpasspointProfile.Mssid = std::move(ssid);
  p.MpasspointProfile.MrecommendedIdentity = std::move(identity);
  p.MpasspointProfile.MserverTrustCa = NetworkCas();
  p.MpasspointProfile.MdualWiredNetwork = dualWired;
}
void SetWireless(PalvineProfile& p, std::string ssid, std::string identity, bool dualWired = false) {
  p.MwirelessProfile.Mssid = std::move(ssid);
  p.MwirelessProfile.MrecommendedIdentity = std::move(identity);
  p.MwirelessProfile.MserverTrustCa = NetworkCas();
  p.MwirelessProfile.MdualWiredNetwork = dualWired;
}
void SetWired(PalvineProfile& p, std::string organization, std::string identity) {
  p.MwiredProfile.MorganizationName = std::move(organization);
  p.MwiredProfile.MrecommendedIdentity = std::move(identity);
  p.MwiredProfile.MserverTrustCa = NetworkCas();
}

// One recorded service call, compared by method and parameters in order.
struct Call {
  std::string method;
  std::vector<std::string> params;
  bool operator==(const Call&) const = default;
};

// gtest finds PrintTo by argument-dependent lookup and uses it in failure messages.
void PrintTo(const Call& call, std::ostream* out) {
  *out << call.method << "(";
  for (const auto& p : call.params) *out << "\"" << p << "\" ";
  *out << ")";
}

std::vector<Call> Calls(const NetService& service) {
  std::vector<Call> calls;
  for (const ServiceRequest& r : service.Journal()) calls.push_back({r.method, r.params});
  return calls;
}

bool HasLine(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
bool HasLineStarting(const std::vector<std::string>& lines, std::string_view start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
}

// File names only, not paths; directory_iterator throws when the folder is missing.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// lstat reports a symbolic link's own mode rather than its target's, and the mask keeps the
// special bits, so 0600 means exactly 0600.
int Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class NetworkConnections : public ::testing::Test {
 protected:
  // The login name is fixed for each test and reset afterwards.
  void SetUp() override { identity_for_testing::SetLoginName(kLogin); }
  void TearDown() override { identity_for_testing::SetLoginName(std::nullopt); }

  // The data folder under the test's home, or a file inside it.
  std::string Data(std::string_view name = {}) const {
    std::string folder = home_ / ".selvo-palvine";
    return name.empty() ? folder : folder + "/" + std::string(name);
  }
  // The seven parameters of an installation of connection `name` (its file stem `stem`).
  std::vector<std::string> AddParams(const std::string& name, const std::string& identity, const std::string& stem,
                                     const Credential& credential) const {
    // Order: connection name, identity, CA file, user file, key file, password, login; an EC key
    // goes in a .p12 file and an RSA key in a .pem file.
    return {name,
            identity,
            Data(stem + "-ca.pem"),
            Data(stem + "-user.pem"),
            Data(stem + (credential.isEC ? "-key.p12" : "-key.pem")),
            credential.password,
            kLogin};
  }

  // home_ comes before homeEnv_, so HOME points at a folder that already exists; destruction runs
  // in reverse, restoring HOME before the folder goes.
  TempDir home_;
  ScopedEnv homeEnv_{"HOME", home_.path()};
  LogCapture log_;
};

TEST_F(NetworkConnections, InstallTable) {
  SystemBusMock bus;
  bus.AddEthernetDevice("eth", "eth0", "52:54:00:00:00:01");
  const Credential& rsa = RsaCredential();

  struct Case {
    const char* what;
    bool passpoint, wireless, wired;
    const char* scenario;
    bool result;
    std::vector<std::string> connections;  // installed, in order: "wifi", "passpoint" or "wired"
    std::vector<std::string> logged;
  };
  // A set Passpoint network is installed in place of the wireless one, and wired comes after. A
  // failed wireless install returns false before any wired call; a failed wired install returns
  // false after both calls and keeps the wireless line. With "*" failing every call, a true result
  // shows that nothing was called.
  const std::vector<Case> cases = {
      {"Passpoint wins over wireless", true, true, true, "{}", true, {"passpoint", "wired"},
       {Info(kInstalledWireless), Info(kInstalledWired)}},
      {"wireless alone", false, true, false, "{}", true, {"wifi"}, {Info(kInstalledWireless)}},
      {"wired alone", false, false, true, "{}", true, {"wired"}, {Info(kInstalledWired)}},
      {"a failed wireless install stops the wired one", false, true, true,
       R"({"add_network_connection": {"error": "no such device"}})", false, {"wifi"}, {}},
      {"a failed wired install", false, true, true, R"({"add_wired_network_connection": {"rpc_error": "boom"}})",
       false, {"wifi", "wired"}, {Info(kInstalledWireless)}},
      {"nothing set", false, false, false, R"({"*": {"rpc_error": "not expected"}})", true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetService service;
    service.SetScenario(c.scenario);
    PalvineProfile profile = WithCredential(rsa);
    if (c.passpoint) SetPasspoint(profile, "Passpoint", "pp@example.org");
    if (c.wireless) SetWireless(profile, "Office WiFi", "wifi@example.org");
    if (c.wired) SetWired(profile, "Example Org", "wired@example.org");
    // Drops lines from earlier rows.
    log_.Take();

    EXPECT_EQ(InstallNetworkProfileRPC(profile), c.result);

    std::vector<Call> expected;
    for (const auto& kind : c.connections) {
      if (kind == "passpoint") {
        expected.push_back({std::string(kAddNetworkConnection), AddParams("Passpoint", "pp@example.org", "Passpoint", rsa)});
      } else if (kind == "wifi") {
        expected.push_back(
            {std::string(kAddNetworkConnection), AddParams("Office WiFi", "wifi@example.org", "Office WiFi", rsa)});
      } else {
        expected.push_back({std::string(kAddWiredNetworkConnection),
                            AddParams("Example Org", "wired@example.org", "Example Org", rsa)});
      }
    }
    EXPECT_EQ(Calls(service), expected);

    auto lines = log_.Take();
    for (const auto& line : c.logged) EXPECT_TRUE(HasLine(lines, line)) << line;
    // An ERRO kErrorResult line appears exactly when the install fails.
    EXPECT_EQ(HasLineStarting(lines, Erro(kErrorResult)), !c.result);
    // When the only call made failed, no wireless success line may appear.
    if (!c.result && c.connections.size() == 1) {
      EXPECT_FALSE(HasLine(lines, Info(kInstalledWireless)));
    }
    // Only the installed connections keep files: a refused one takes back
    // what was written for it.
    std::vector<std::string> installed = c.connections;
    // When the result is false, the last connection listed is the refused one, so its files are
    // not expected.
    if (!c.result) installed.pop_back();
    std::set<std::string> files;
    for (const auto& kind : installed) {
      std::string stem = kind == "passpoint" ? "Passpoint" : kind == "wifi" ? "Office WiFi" : "Example Org";
      // The RSA credential's key file is a .pem.
      for (const char* ending : {"-ca.pem", "-user.pem", "-key.pem"}) files.insert(stem + ending);
    }
    // The data folder may not exist at all when nothing was installed.
    EXPECT_EQ(FileExists(Data()) ? Names(Data()) : std::set<std::string>{}, files);
    // Each row starts without a data folder.
    RemoveTree(Data());
  }
}

// With only a wifi device there is no wired call and no wired files, yet the result is true
// although the wireless network is dual-wired and a wired config is set.
TEST_F(NetworkConnections, WithoutEthernetNoWiredConnectionAndStillTrue) {
  SystemBusMock bus;
  bus.AddWifiDevice("wifi", "wlan0", "52:54:00:00:00:09");
  NetService service;
  const Credential& ec = EcCredential();
  PalvineProfile profile = WithCredential(ec);
  SetWireless(profile, "Office WiFi", "wifi@example.org", true);
  SetWired(profile, "Example Org", "wired@example.org");

  EXPECT_TRUE(InstallNetworkProfileRPC(profile));
  EXPECT_EQ(Calls(service), (std::vector<Call>{{std::string(kAddNetworkConnection),
                                                AddParams("Office WiFi", "wifi@example.org", "Office WiFi", ec)}}));
  EXPECT_FALSE(FileExists(Data("Example Org-ca.pem")));
}

// The key file follows the key type; contents and modes of every file.
TEST_F(NetworkConnections, FilesOfEcAndRsaKeys) {
  SystemBusMock bus;  // no devices: wireless only
  for (const Credential* credential : {&EcCredential(), &RsaCredential()}) {
    SCOPED_TRACE(credential->isEC ? "EC" : "RSA");
    NetService service;
    mkdir(Data().c_str(), 0700);  // the data folder is owner-only
    // A file left with a looser mode ends owner-only.
    WriteFile(Data("Office WiFi-user.pem"), "old certificate", 0644);
    ASSERT_EQ(Mode(Data("Office WiFi-user.pem")), 0644);

    PalvineProfile profile = WithCredential(*credential);
    SetWireless(profile, "Office WiFi", "wifi@example.org");
    ASSERT_TRUE(InstallNetworkProfileRPC(profile));
    EXPECT_EQ(Calls(service), (std::vector<Call>{{std::string(kAddNetworkConnection),
                                                  AddParams("Office WiFi", "wifi@example.org", "Office WiFi",
                                                            *credential)}}));

    std::string p12 = Data("Office WiFi-key.p12");
    std::string pem = Data("Office WiFi-key.pem");
    EXPECT_EQ(Names(Data()), (std::set<std::string>{"Office WiFi-ca.pem", "Office WiFi-user.pem",
                                                    credential->isEC ? "Office WiFi-key.p12" : "Office WiFi-key.pem"}));
    // Every file ends 0600, including the one left at 0644 before the install.
    for (const auto& name : Names(Data())) EXPECT_EQ(Mode(Data(name)), 0600) << name;
    // The whole CA text, though the PKCS#12 file holds only its first certificate.
    EXPECT_EQ(ReadFile(Data("Office WiFi-ca.pem")), NetworkCas());
    EXPECT_EQ(ReadFile(Data("Office WiFi-user.pem")), credential->certificate);
    if (credential->isEC) {
      TempDir scratch;
      WriteFile(scratch / "pass", credential->password + "\n");
      // openssl reads the password from a file; the two certificates expected are the leaf and the
      // first network CA.
      std::string certificates = Openssl({"pkcs12", "-in", p12, "-nokeys", "-passin", "file:" + (scratch / "pass")});
      EXPECT_EQ(CountCertificates(certificates), 2) << certificates;
      EXPECT_NE(certificates.find(credential->leaf), std::string::npos);
      // The first certificate of the CA text, up to the end of its 25-character END line.
      EXPECT_NE(certificates.find(NetworkCas().substr(0, NetworkCas().find("-----END") + 25)), std::string::npos);
    } else {
      // For RSA the key file holds the private key exactly as generated.
      EXPECT_EQ(ReadFile(pem), credential->privateKey);
    }
    RemoveTree(Data());
  }
}

// Installing an EC key writes a .p12 and leaves the old .pem key alone; the delete then removes
// both kinds along with the rest.
TEST_F(NetworkConnections, AKeyFileOfTheOtherKindStaysUntilDeleted) {
  SystemBusMock bus;
  NetService service;
  mkdir(Data().c_str(), 0700);  // the data folder is owner-only
  WriteFile(Data("Office WiFi-key.pem"), "earlier RSA key");
  PalvineProfile profile = WithCredential(EcCredential());
  SetWireless(profile, "Office WiFi", "wifi@example.org");
  ASSERT_TRUE(InstallNetworkProfileRPC(profile));
  EXPECT_EQ(ReadFile(Data("Office WiFi-key.pem")), "earlier RSA key");

  std::string error;
  EXPECT_TRUE(DeleteCertificatesbySSID("Office WiFi", error)) << error;
  EXPECT_TRUE(Names(Data()).empty());
}

TEST_F(NetworkConnections, ConnectionFileStem) {
  struct Case {
    std::string name, stem;
  };
  // The slash, control bytes and DEL are percent-encoded, and so is each dot of a name that is
  // only "." or ".."; leading dots and other bytes pass unchanged. A percent sign is encoded only
  // in a name that needs another escape, e.g. "50%/x" gives "50%25%2Fx" while "50% ..." stays as
  // is.
  const std::vector<Case> cases = {
      {"Office WiFi", "Office WiFi"},
      {"50% \"free\" Büro", "50% \"free\" Büro"},
      {"...", "..."},
      {".hidden", ".hidden"},
      {"a/b", "a%2Fb"},
      {"../x", "..%2Fx"},
      {"50%/x", "50%25%2Fx"},
      {"..", "%2E%2E"},
      {".", "%2E"},
      {"", ""},
      {std::string("a\0b", 3), "a%00b"},
      {"line\nbreak\x7f", "line%0Abreak%7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConnectionFileStem(c.name), c.stem) << c.name;
    // The file name is the stem with the ending appended.
    EXPECT_EQ(ConnectionFileName(c.name, kCaFileEnding), c.stem + "-ca.pem");
  }
}

// The service hands out the names; the files stay in the data folder and the
// delete finds exactly those files again.
TEST_F(NetworkConnections, NamesStayInsideTheDataFolder) {
  SystemBusMock bus;
  bus.AddEthernetDevice("eth", "eth0");
  const Credential& ec = EcCredential();
  struct Case {
    std::string name, stem, wiredStem;  // the wired connection is named name + "/wired"
  };
  // For "..", the wired name "../wired" encodes to "..%2Fwired": only a name that is wholly "." or
  // ".." has its dots encoded.
  for (const Case& c : {Case{"../x", "..%2Fx", "..%2Fx%2Fwired"}, Case{"a/b", "a%2Fb", "a%2Fb%2Fwired"},
                        Case{"..", "%2E%2E", "..%2Fwired"}}) {
    SCOPED_TRACE(c.name);
    NetService service;
    PalvineProfile profile = WithCredential(ec);
    SetWireless(profile, c.name, "wifi@example.org");
    SetWired(profile, c.name + "/wired", "wired@example.org");
    ASSERT_TRUE(InstallNetworkProfileRPC(profile));

    // The service still gets the name itself, and paths inside the folder.
    EXPECT_EQ(Calls(service),
              (std::vector<Call>{
                  {std::string(kAddNetworkConnection), AddParams(c.name, "wifi@example.org", c.stem, ec)},
                  {std::string(kAddWiredNetworkConnection),
                   AddParams(c.name + "/wired", "wired@example.org", c.wiredStem, ec)}}));
    // Three files for each of the two connections, all in the data folder.
    EXPECT_EQ(Names(Data()).size(), 6u);
    // Nothing was written elsewhere in the home folder.
    EXPECT_EQ(Names(home_.path()), std::set<std::string>{".selvo-palvine"});

    std::string error;
    EXPECT_TRUE(DeleteCertificatesbySSID(c.name, error)) << error;
    EXPECT_TRUE(DeleteCertificatesbySSID(c.name + "/wired", error)) << error;
    // Deletion takes the name as given and finds its encoded files.
    EXPECT_TRUE(Names(Data()).empty());
    EXPECT_EQ(Names(home_.path()), std::set<std::string>{".selvo-palvine"});
  }
}

TEST_F(NetworkConnections, EmptyCaTextFailsThePkcs12AndCallsNothing) {
  SystemBusMock bus;
  NetService service;
  PalvineProfile profile = WithCredential(EcCredential());
  SetWireless(profile, "Office WiFi", "wifi@example.org");
  profile.MwirelessProfile.MserverTrustCa.clear();
  log_.Take();

  // Without a CA text the EC key's PKCS#12 cannot be built, so the install fails before any call
  // and writes no files.
  EXPECT_FALSE(InstallNetworkProfileRPC(profile));
  EXPECT_TRUE(Calls(service).empty());
  auto lines = log_.Take();
  EXPECT_TRUE(HasLineStarting(lines, Erro(kFailedToParseCACertificate))) << testing::PrintToString(lines);
  // The parse error is logged on its own and again inside the PKCS#12 error.
  EXPECT_TRUE(HasLineStarting(lines, Erro(std::string(kErrorCreatingPkcs12) + std::string(kFailedToParseCACertificate))))
      << testing::PrintToString(lines);
  EXPECT_TRUE(Names(Data()).empty());
}

TEST_F(NetworkConnections, AFileThatCannotBeWrittenStopsTheInstallation) {
  SystemBusMock bus;
  NetService service;
  TempDir outside;
  WriteFile(outside / "target", "untouched", 0644);
  mkdir(Data().c_str(), 0700);  // the data folder is owner-only
  PalvineProfile profile = WithCredential(RsaCredential());
  SetWireless(profile, "Office WiFi", "wifi@example.org");

  // A symbolic link in a file's place is replaced, never followed.
  std::filesystem::create_symlink(outside / "target", Data("Office WiFi-ca.pem"));
  log_.Take();
  // The install succeeds through the link's place without touching the link's target.
  EXPECT_TRUE(InstallNetworkProfileRPC(profile));
  EXPECT_EQ(ReadFile(outside / "target"), "untouched");
  EXPECT_EQ(Mode(outside / "target"), 0644);
  EXPECT_FALSE(std::filesystem::is_symlink(Data("Office WiFi-ca.pem")));
  EXPECT_EQ(Mode(Data("Office WiFi-ca.pem")), 0600);
  EXPECT_EQ(Calls(service).size(), 1u);
  std::filesystem::remove(Data("Office WiFi-user.pem"));
  std::filesystem::remove(Data("Office WiFi-key.pem"));
  // Calls made so far, to show the next failure adds none.
  size_t callsBefore = Calls(service).size();

  // A folder in the certificate's place: the CA file written before it is
  // taken back, nothing more is written.
  std::filesystem::remove(Data("Office WiFi-ca.pem"));
  // A folder at the certificate's name; the failure is reported from the rename onto that name.
  std::filesystem::create_directory(Data("Office WiFi-user.pem"));
  EXPECT_FALSE(InstallNetworkProfileRPC(profile));
  EXPECT_TRUE(HasLine(log_.Take(), Erro(std::string(kErrorWritingToFile) + "rename " + Data("Office WiFi-user.pem") +
                                         ": is a directory")));
  // The CA file written just before was removed, and only the folder remains.
  EXPECT_EQ(Names(Data()), std::set<std::string>{"Office WiFi-user.pem"});
  EXPECT_EQ(Calls(service).size(), callsBefore);
}

// What the data folder holds: each name with its bytes, "<folder>" for a folder.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& name : Names(folder)) {
    std::string path = folder + "/" + name;
    contents[name] = std::filesystem::is_directory(path) ? "<folder>" : ReadFile(path);
  }
  return contents;
}

// A failed installation leaves the files of its connection's name as they
// were: bytes it replaced come back (an installed connection may use them),
// files it created go.
TEST_F(NetworkConnections, AFailedInstallationLeavesTheFilesAsTheyWere) {
  SystemBusMock bus;
  bus.AddEthernetDevice("eth", "eth0");
  const Credential& rsa = RsaCredential();
  const std::string wiredCa = "wired CA text";
  using Files = std::map<std::string, std::string>;
  // The key bytes include a NUL and a 0xff byte, 10 bytes in all, so a restore must be byte-exact.
  const Files earlier = {{"Campus-ca.pem", "old CA"}, {"Campus-user.pem", "old certificate"},
                         {"Campus-key.pem", std::string("old key \0\xff", 10)}};
  const Files installedWireless = {
      {"Campus-ca.pem", NetworkCas()}, {"Campus-user.pem", rsa.certificate}, {"Campus-key.pem", rsa.privateKey}};
  struct Case {
    const char* what;
    std::string wiredName;
    const char* scenario;
    Files before;  // "<folder>": a folder in that file's place
    Files after;
  };
  // In the last case the wired connection shares the wireless one's name, so its files overlap; a
  // refused wired install must restore the wireless files, not the earlier ones.
  const std::vector<Case> cases = {
      {"the service refuses: earlier files come back byte for byte", "",
       R"({"add_network_connection": {"error": "refused"}})", earlier, earlier},
      {"the service refuses: new files go", "", R"({"add_network_connection": {"rpc_error": "boom"}})", {}, {}},
      {"the key file cannot be written: the earlier CA and certificate come back", "", "{}",
       {{"Campus-ca.pem", "old CA"}, {"Campus-user.pem", "old certificate"}, {"Campus-key.pem", "<folder>"}},
       {{"Campus-ca.pem", "old CA"}, {"Campus-user.pem", "old certificate"}, {"Campus-key.pem", "<folder>"}}},
      {"a refused wired connection of the wireless one's name: the wireless one's files stay", "Campus",
       R"({"add_wired_network_connection": {"error": "refused"}})", earlier, installedWireless},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetService service;
    service.SetScenario(c.scenario);
    mkdir(Data().c_str(), 0700);
    for (const auto& [name, bytes] : c.before) {
      if (bytes == "<folder>") {
        // A folder in a file's place makes that write fail after earlier files were written.
        mkdir(Data(name).c_str(), 0700);
      } else {
        WriteFile(Data(name), bytes);
      }
    }
    PalvineProfile profile = WithCredential(rsa);
    SetWireless(profile, "Campus", "wifi@example.org");
    if (!c.wiredName.empty()) {
      SetWired(profile, c.wiredName, "wired@example.org");
      // A distinct wired CA text shows whether the wired attempt's CA bytes were taken back.
      profile.MwiredProfile.MserverTrustCa = wiredCa;
    }

    EXPECT_FALSE(InstallNetworkProfileRPC(profile));
    EXPECT_EQ(Contents(Data()), c.after);
    for (const auto& [name, bytes] : c.after) {
      if (bytes != "<folder>") {
        // Every file left afterwards, restored ones included, is 0600.
        EXPECT_EQ(Mode(Data(name)), 0600) << name;
      }
    }
    RemoveTree(Data());
  }
}

// Names that fit the file system install, however close to its limit; one
// that does not fails and leaves nothing.
TEST_F(NetworkConnections, LongConnectionNames) {
  SystemBusMock bus;
  struct Case {
    size_t length;
    const Credential* credential;
    bool installed;
  };
  // A name of 247 bytes makes "-user.pem" 256 bytes, so the install fails before any call and
  // leaves no files.
  const std::vector<Case> cases = {
      {236, &EcCredential(), true},
      {236, &RsaCredential(), true},
      {246, &RsaCredential(), true},  // "-user.pem" makes 255 bytes
      {247, &RsaCredential(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.credential->isEC ? " EC" : " RSA"));
    NetService service;
    std::string name(c.length, 'n');
    PalvineProfile profile = WithCredential(*c.credential);
    SetWireless(profile, name, "wifi@example.org");
    log_.Take();

    // The log is printed to explain a mismatch.
    EXPECT_EQ(InstallNetworkProfileRPC(profile), c.installed) << testing::PrintToString(log_.Take());
    if (c.installed) {
      EXPECT_EQ(Calls(service), (std::vector<Call>{{std::string(kAddNetworkConnection),
                                                    AddParams(name, "wifi@example.org", name, *c.credential)}}));
      EXPECT_EQ(Names(Data()), (std::set<std::string>{name + "-ca.pem", name + "-user.pem",
                                                      name + (c.credential->isEC ? "-key.p12" : "-key.pem")}));
    } else {
      EXPECT_TRUE(Calls(service).empty());
      EXPECT_TRUE(Names(Data()).empty());
    }
    RemoveTree(Data());
  }
}

// The "-user.pem" file leads with the certificate of the device key, in any
// order of the enrollment's answer; without one it is the answer as it came.
TEST_F(NetworkConnections, UserFileStartsWithTheDeviceCertificate) {
  SystemBusMock bus;
  NetService service;
  const Credential& rsa = RsaCredential();
  // The CA part of the enrollment answer: everything after the leaf.
  const std::string ca = rsa.certificate.substr(rsa.leaf.size());
  const std::string& other = NetworkCas();
  struct Case {
    const char* what;
    std::string bundle;
    std::string file;
    std::string warned;  // the cause of the WARN line; empty: none
    std::string password = "";  // in place of the key's own
  };
  // The certificate matching the private key moves to the front and the others keep their order;
  // if none matches, or the key cannot be read with the given password, the answer is written
  // unchanged with a WARN giving the cause.
  const std::vector<Case> cases = {
      {"leaf only", rsa.leaf, rsa.leaf, ""},
      {"CA then leaf", ca + rsa.leaf, rsa.leaf + ca, ""},
      {"two CAs around the leaf", other + rsa.leaf + ca, rsa.leaf + other + ca, ""},
      {"no certificate of the key", ca + EcCredential().leaf, ca + EcCredential().leaf,
       std::string(kNoCertificateForPrivateKey)},
      {"a key that cannot be read", ca + rsa.leaf, ca + rsa.leaf,
       std::string(kFailedToParsePrivateKey), "not the password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PalvineProfile profile = WithCredential(rsa);
    profile.McertPublicPEM = ByteString::FromText(c.bundle);
    if (!c.password.empty()) profile.McertPassword = c.password;
    SetWireless(profile, "Office WiFi", "wifi@example.org");
    log_.Take();
    // The install succeeds even when it warns.
    ASSERT_TRUE(InstallNetworkProfileRPC(profile));
    EXPECT_EQ(ReadFile(Data("Office WiFi-user.pem")), c.file);
    // Only the file is reordered; the profile's bundle is left as it came.
    EXPECT_EQ(profile.McertPublicPEM.text(), c.bundle);
    auto lines = log_.Take();
    EXPECT_EQ(HasLineStarting(lines, Warn(kUserFileAsEnrolled)), !c.warned.empty()) << testing::PrintToString(lines);
    if (!c.warned.empty()) {
      EXPECT_TRUE(HasLineStarting(lines, Warn(std::string(kUserFileAsEnrolled) + c.warned)))
          << testing::PrintToString(lines);
    }
  }
}

TEST_F(NetworkConnections, DeleteCurrentNetworkTable) {
  struct Case {
    const char* what;
    PalvineProfile profile;
    const char* scenario;
    std::vector<Call> calls;
    std::vector<std::string> logged;
  };
  // Applies the setters to a blank profile in argument order.
  auto make = [](auto&&... setters) {
    PalvineProfile p;
    (setters(p), ...);
    return p;
  };
  // Each returns a setter; dual sets the network's dual-wired flag.
  auto passpoint = [](bool dual) { return [dual](PalvineProfile& p) { SetPasspoint(p, "Passpoint", "pp-id", dual); }; };
  auto wireless = [](bool dual) { return [dual](PalvineProfile& p) { SetWireless(p, "Office WiFi", "wifi-id", dual); }; };
  auto wired = [](PalvineProfile& p) { SetWired(p, "Example Org", "wired-id"); };
  // A Passpoint identity without a Passpoint SSID still names the wireless identity.
  auto passpointIdentityOnly = [](PalvineProfile& p) { p.MpasspointProfile.MrecommendedIdentity = "pp-id"; };

  const std::string deleteNetwork(kDeleteNetwork);
  const Call wiredCall{deleteNetwork, {"Example Org", "wired-id"}};
  const Call passpointCall{deleteNetwork, {"Passpoint", "pp-id"}};
  const Call wifiCall{deleteNetwork, {"Office WiFi", "wifi-id"}};
  const std::string wiredTrue = Info(std::string(kWiredConfigRemoved) + "true");
  const std::string wirelessTrue = Info(std::string(kWirelessConfigRemoved) + "true");

  // A dual-wired Passpoint removes wired first, then Passpoint; a Passpoint without the flag
  // removes only Passpoint, even with a wired config; a dual-wired wireless network without
  // Passpoint removes only wired. Otherwise one wireless removal uses the wireless SSID and the
  // Passpoint identity when one is set, or empty texts. A failed removal ends the lines with
  // kUnableToRemoveProfile instead of kDeletedNetwork.
  const std::vector<Case> cases = {
      {"Passpoint dual wired: wired, then wireless", make(passpoint(true), wireless(false), wired), "{}",
       {wiredCall, passpointCall},
       {Info(kDeletedWired), wiredTrue, Info(kDeletedWireless), wirelessTrue, Info(kDeletedNetwork)}},
      {"Passpoint: wireless only", make(passpoint(false), wired), "{}", {passpointCall},
       {Info(kDeletedWireless), wirelessTrue, Info(kDeletedNetwork)}},
      {"derived wired: wired only", make(wireless(true), wired), "{}", {wiredCall},
       {Info(kDeletedWired), wiredTrue, Info(kDeletedNetwork)}},
      {"otherwise: wireless", make(wireless(false), passpointIdentityOnly), "{}",
       {Call{deleteNetwork, {"Office WiFi", "pp-id"}}},
       {Info(kDeletedWireless), wirelessTrue, Info(kDeletedNetwork)}},
      {"nothing at all: wireless with empty texts", make(), "{}", {Call{deleteNetwork, {"", ""}}},
       {Info(kDeletedWireless), wirelessTrue, Info(kDeletedNetwork)}},
      {"a refused removal does not stop the next", make(passpoint(true), wired),
       R"({"delete_network": [{"error": {}}, {}]})", {wiredCall, passpointCall},
       {Info(std::string(kWiredConfigRemoved) + "false"), Info(kDeletedWireless), wirelessTrue,
        Erro(kUnableToRemoveProfile)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetService service;
    service.SetScenario(c.scenario);
    log_.Take();
    // The same profile is passed as installed and refreshed, so no name changes.
    DeleteCurrentNetwork(c.profile, c.profile);
    EXPECT_EQ(Calls(service), c.calls);
    std::vector<std::string> lines;
    // kErrorResult lines are dropped and the table compares the rest in order.
    for (const auto& line : log_.Take()) {
      if (!line.starts_with(Erro(kErrorResult))) lines.push_back(line);
    }
    EXPECT_EQ(lines, c.logged);
  }
}

// The files of a connection that the refresh removes go with it when the
// refreshed profile names its connection otherwise.
TEST_F(NetworkConnections, DeleteCurrentNetworkRemovesTheFilesOfAnOldName) {
  struct Case {
    const char* what;
    std::string newName;
    const char* scenario;
    std::set<std::string> left;
  };
  // Both key-file kinds exist, so deletion must remove each one.
  const std::set<std::string> oldFiles = {"OldNet-ca.pem", "OldNet-user.pem", "OldNet-key.pem", "OldNet-key.p12"};
  // The old files go only when the name changed and the service confirmed the removal.
  const std::vector<Case> cases = {
      {"renamed", "NewNet", "{}", {}},
      {"same name", "OldNet", "{}", oldFiles},
      {"the service keeps the connection", "NewNet", R"({"delete_network": {"error": "busy"}})", oldFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetService service;
    service.SetScenario(c.scenario);
    mkdir(Data().c_str(), 0700);
    for (const auto& name : oldFiles) WriteFile(Data(name), "x");
    PalvineProfile installed;
    SetWireless(installed, "OldNet", "wifi-id");
    PalvineProfile refreshed;
    SetWireless(refreshed, c.newName, "wifi-id");

    DeleteCurrentNetwork(installed, refreshed);
    // The old name is removed from the service whatever the new name is.
    EXPECT_EQ(Calls(service), (std::vector<Call>{{std::string(kDeleteNetwork), {"OldNet", "wifi-id"}}}));
    EXPECT_EQ(Names(Data()), c.left);
    RemoveTree(Data());
  }
}

TEST_F(NetworkConnections, RemovalsReportTheServicesAnswer) {
  NetService service;
  PalvineProfile profile;
  SetWireless(profile, "Office WiFi", "wifi-id");
  SetWired(profile, "Example Org", "wired-id");
  service.SetScenario(R"({"delete_network": {"error": "not found"}})");
  log_.Take();
  // Each removal returns whether the service confirmed it and logs an ERRO kErrorResult line when
  // refused.
  EXPECT_FALSE(removeWirelessNetworkConfig(profile));
  EXPECT_FALSE(removeWiredNetworkConfig(profile));
  auto lines = log_.Take();
  ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with(Erro(kErrorResult)));
  EXPECT_TRUE(lines[1].starts_with(Erro(kErrorResult)));

  service.SetScenario("{}");
  EXPECT_TRUE(removeWirelessNetworkConfig(profile));
  EXPECT_TRUE(removeWiredNetworkConfig(profile));
  // On success, wireless and then wired each log their own line.
  EXPECT_EQ(log_.Take(), (std::vector<std::string>{Info(kDeletedWireless), Info(kDeletedWired)}));
}

TEST_F(NetworkConnections, DeleteCertificatesWithTheCaFileMissing) {
  mkdir(Data().c_str(), 0700);  // the data folder is owner-only
  for (const char* ending : {"-user.pem", "-key.pem", "-key.p12"}) WriteFile(Data(std::string("Office") + ending), "x");
  WriteFile(Data("Other-ca.pem"), "x");
  log_.Take();

  std::string error;
  // A missing CA file is a failure, yet the other three files of the name are still removed and
  // the other name's file stays.
  EXPECT_FALSE(DeleteCertificatesbySSID("Office", error));
  std::string cause = "remove " + Data("Office-ca.pem") + ": no such file or directory";
  EXPECT_EQ(error, cause);
  // The log line puts the file name in front of the same cause.
  EXPECT_EQ(log_.Take(), std::vector<std::string>{Warn("Error deleting Office-ca.pem : " + cause)});
  EXPECT_EQ(Names(Data()), std::set<std::string>{"Other-ca.pem"});

  // Missing key files are no failure; a folder that cannot be removed is the last one.
  WriteFile(Data("Office-ca.pem"), "x");
  std::filesystem::create_directory(Data("Office-user.pem"));
  EXPECT_FALSE(DeleteCertificatesbySSID("Office", error));
  // The error reports the folder that could not be removed.
  EXPECT_EQ(error, "remove " + Data("Office-user.pem") + ": is a directory");
  EXPECT_EQ(log_.Take(), std::vector<std::string>{Warn("Error deleting Office-user.pem : " + error)});
  // The CA file was deleted, the folder stays, and the missing key files caused no failure.
  EXPECT_EQ(Names(Data()), (std::set<std::string>{"Office-user.pem", "Other-ca.pem"}));
}

}  // namespace
}  // namespace palvine
