#include "common/utilities/device_identity.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/data/engine_state.h"
#include "common/data/service_api.h"
#include "common/logger/log.h"
#include "common/utilities/device_identity_for_testing.h"
#include "common/utilities/erase.h"
#include "common/utilities/go_rand.h"
#include "tests/support/log_capture.h"

namespace palvine {
namespace {

using test::LogCapture;
using Files = std::map<std::string, std::string>;

void MakeParents(const std::string& root, const std::string& relative) {
  std::string path = root;
  size_t start = 1;
  for (;;) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) return;
    path = root + relative.substr(0, slash);
    mkdir(path.c_str(), 0755);
    start = slash + 1;
  }
}

const Files kUsualMachine = {
    {"/etc/machine-id", "0123456789abcdef0123456789abcdef\n"},
    {"/var/lib/dbus/machine-id", "ffffffffffffffffffffffffffffffff\n"},
    {"/etc/os-release",
     "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"},
    {"/proc/sys/kernel/ostype", "Linux\n"},
    {"/proc/sys/kernel/osrelease", "6.1.0-13-amd64\n"},
    {"/sys/class/dmi/id/sys_vendor", "Acme Corp\n"},
    {"/sys/class/dmi/id/product_family", "Pro Series\n"},
    {"/sys/class/dmi/id/product_name", "Laptop 14/2\n"},
};

// A fake system root: identity files are read below it while alive.
class FakeSystem {
 public:
  explicit FakeSystem(const Files& files) {
    for (const auto& [path, content] : files) Put(path, content);
    identity_for_testing::SetRoot(dir_.path());
    Engine().userAgentCache.clear();
  }
  ~FakeSystem() {
    identity_for_testing::SetRoot("");
    Engine().userAgentCache.clear();
  }
  void Put(const std::string& path, const std::string& content) {
    MakeParents(dir_.path(), path);
    test::WriteFile(dir_.path() + path, content, 0644);
  }
  void Remove(const std::string& path) { unlink((dir_.path() + path).c_str()); }
  const std::string& root() const { return dir_.path(); }

 private:
  test::TempDir dir_;
};

Files Without(Files files, const std::vector<std::string>& paths) {
  for (const auto& p : paths) files.erase(p);
  return files;
}

Files With(Files files, const std::string& path, const std::string& content) {
  files[path] = content;
  return files;
}

const std::string kUserAgentGolden =
    "SelvoPalvine/1.6.0.2511111 Debian GNU/Linux/12 Linux/6.1.0-13-amd64 Acme_Corp/Pro%20Series%0A "
    "Laptop%2014%2F2%0A/01234567-89ab-cdef-0123-456789abcdef";

TEST(DeviceIdentity, UserAgentGoldenIsBuiltAndLoggedOnce) {
  LogCapture log;
  FakeSystem system(kUsualMachine);
  EXPECT_EQ(GetUserAgent(), kUserAgentGolden);
  system.Put("/etc/os-release", "NAME=Other\nVERSION_ID=1\n");
  system.Remove("/etc/machine-id");
  EXPECT_EQ(GetUserAgent(), kUserAgentGolden) << "later requests reuse the first text";
  EXPECT_EQ(Engine().userAgentCache, kUserAgentGolden);
  EXPECT_EQ(log.Take(), std::vector<std::string>{"[INFO]:" + std::string(kUserAgentLog) + kUserAgentGolden});
}

TEST(DeviceIdentity, IdentityTable) {
  struct Case {
    const char* name;
    Files files;
    std::string expected;                    // the User-Agent
    std::vector<std::string> log;            // lines, "[LEVEL]:text" ("…" ends a prefix)
  };
  const std::string head = "SelvoPalvine/1.6.0.2511111 ";
  const std::string tail = "Linux/6.1.0-13-amd64 Acme_Corp/Pro%20Series%0A Laptop%2014%2F2%0A/";
  const std::string uuid = "01234567-89ab-cdef-0123-456789abcdef";
  const Case cases[] = {
      {"both machine-id files: the first wins", kUsualMachine, kUserAgentGolden, {}},
      {"only the D-Bus machine-id", Without(kUsualMachine, {"/etc/machine-id"}),
       head + "Debian GNU/Linux/12 " + tail + "ffffffff-ffff-ffff-ffff-ffffffffffff",
       {"[ERRO]:Could not locate file : open …/etc/machine-id: no such file or directory"}},
      {"empty /etc/machine-id falls through", With(kUsualMachine, "/etc/machine-id", "\n"),
       head + "Debian GNU/Linux/12 " + tail + "ffffffff-ffff-ffff-ffff-ffffffffffff", {}},
      {"short machine id stays as it is", With(kUsualMachine, "/etc/machine-id", "abc 12\n"),
       head + "Debian GNU/Linux/12 " + tail + "abc_12", {}},
      {"os-release with comments, blank lines, no final newline",
       With(kUsualMachine, "/etc/os-release", "# comment\n\nNAME=Arch Linux\n# x\nVERSION_ID=\"2024.1\""),
       head + "Arch Linux/2024.1 " + tail + uuid, {}},
      {"os-release value with a second =", With(kUsualMachine, "/etc/os-release", "NAME=\"A=B\"\nVERSION_ID=1=2\n"),
       head + "A/1 " + tail + uuid, {}},
      {"os-release without VERSION_ID", With(kUsualMachine, "/etc/os-release", "NAME=\"Debian GNU/Linux\"\n"),
       head + "Debian GNU/Linux/ " + tail + uuid, {"[ERRO]:Could not find VERSION_ID from os-release "}},
      {"os-release missing", Without(kUsualMachine, {"/etc/os-release"}), head + "/ " + tail + uuid,
       {"[ERRO]:Could not locate os-release file : open …/etc/os-release: no such file or directory",
        "[ERRO]:Could not locate os-release file : open …/etc/os-release: no such file or directory"}},
      {"product_name empty", With(kUsualMachine, "/sys/class/dmi/id/product_name", ""),
       head + "Debian GNU/Linux/12 Linux/6.1.0-13-amd64 Acme_Corp/Pro%20Series%0A NULL/" + uuid, {}},
      {"product_name missing", Without(kUsualMachine, {"/sys/class/dmi/id/product_name"}),
       head + "Debian GNU/Linux/12 Linux/6.1.0-13-amd64 Acme_Corp/Pro%20Series%0A UNIDENTIFIED/" + uuid,
       {"[ERRO]:Could not locate file : open …/sys/class/dmi/id/product_name: no such file or directory"}},
      {"product_family missing, vendor with blanks",
       With(Without(kUsualMachine, {"/sys/class/dmi/id/product_family"}), "/sys/class/dmi/id/sys_vendor",
            "Dell  Inc.\n"),
       head + "Debian GNU/Linux/12 Linux/6.1.0-13-amd64 Dell__Inc./ Laptop%2014%2F2%0A/" + uuid,
       {"[ERRO]:Could not locate file : open …/sys/class/dmi/id/product_family: no such file or directory"}},
      {"kernel files missing", Without(kUsualMachine, {"/proc/sys/kernel/ostype", "/proc/sys/kernel/osrelease"}),
       head + "Debian GNU/Linux/12 / Acme_Corp/Pro%20Series%0A Laptop%2014%2F2%0A/" + uuid,
       {"[ERRO]:Could not locate file : open …/proc/sys/kernel/ostype: no such file or directory",
        "[ERRO]:Could not locate file : open …/proc/sys/kernel/osrelease: no such file or directory"}},
  };

  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system(c.files);
    EXPECT_EQ(GetUserAgent(), c.expected);
    std::vector<std::string> lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[INFO]:" + std::string(kUserAgentLog) + c.expected);
    lines.pop_back();
    ASSERT_EQ(lines.size(), c.log.size()) << testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string expected = c.log[i];
      size_t ellipsis = expected.find("…");
      if (ellipsis != std::string::npos) expected.replace(ellipsis, std::string("…").size(), system.root());
      EXPECT_EQ(lines[i], expected);
    }
  }
}

TEST(DeviceIdentity, WithoutMachineIdTheFallbackIsDrawnOncePerProcess) {
  LogCapture log;
  FakeSystem system(Without(kUsualMachine, {"/etc/machine-id", "/var/lib/dbus/machine-id"}));
  std::string id, error;
  EXPECT_FALSE(GetUniqueMachineId(id, error));
  EXPECT_EQ(error, kNoMachineId);

  std::string first = GetUUID();
  EXPECT_TRUE(std::regex_match(first, std::regex("00000[0-9a-f]{27}"))) << first;
  EXPECT_EQ(GetUUID(), first);
  std::string agent = GetUserAgent();
  EXPECT_TRUE(agent.ends_with("/" + first)) << agent;

  std::vector<std::string> lines = log.Take();
  int failures = 0;
  for (const auto& line : lines) failures += line == "[ERRO]:" + std::string(kFailedMachineId);
  EXPECT_EQ(failures, 3);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[ERRO]:Could not locate file : open " + system.root() +
                          "/var/lib/dbus/machine-id: no such file or directory"),
            lines.end());
}

TEST(DeviceIdentity, UuidCutTable) {
  struct Case {
    std::string id;
    std::string uuid;
  } cases[] = {
      {"0123456789abcdef0123456789abcdef", "01234567-89ab-cdef-0123-456789abcdef"},
      {"0123456789ABCDEF0123456789ABCDEF", "01234567-89AB-CDEF-0123-456789ABCDEF"},
      {"0123456789abcdef0123", "01234567-89ab-cdef-0123-"},
      {"0123456789abcdef012", "0123456789abcdef012"},
      {"0123456789abcdef0123456789abcdef99", "01234567-89ab-cdef-0123-456789abcdef99"},
  };
  for (const auto& c : cases) {
    FakeSystem system({{"/etc/machine-id", c.id + "\n"}});
    std::string uuid = GetUUID();
    EXPECT_EQ(uuid, c.uuid);
    if (c.id.size() == 32) {
      ASSERT_EQ(uuid.size(), 36u);
      for (size_t at : {8u, 13u, 18u, 23u}) EXPECT_EQ(uuid[at], '-');
    }
  }
}

TEST(DeviceIdentity, SingleWordTable) {
  EXPECT_EQ(ConvertToSingleWord("Acme Corp\n"), "Acme_Corp");
  EXPECT_EQ(ConvertToSingleWord("a\nb c\n\n"), "ab_c");
  EXPECT_EQ(ConvertToSingleWord("tab\there"), "tab\there");
}

TEST(DeviceIdentity, DecimalToHexTable) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;  // hex, or the error
  } cases[] = {
      {"255", true, "FF"},
      {"10", true, "A"},
      {"-10", true, "-A"},
      {"0", true, "0"},
      {"-0", true, "0"},
      {"+5", true, "5"},
      {"007", true, "7"},
      {"4294967296", true, "100000000"},
      // Checked with Python: format(n, 'X').
      {"1234567890123456789012345678901234567890", true, "3A0C92075C0DBF3B8ACBC5F96CE3F0AD2"},
      {"-98765432109876543210987654321098765432", true, "-4A4D87C2DC2025C4DC4F93D18360B478"},
      {" 255", false, "Invalid decimal string:  255"},
      {"255 ", false, "Invalid decimal string: 255 "},
      {"   ", false, "Empty decimal String"},
      {"", false, "Empty decimal String"},
      {"\t\n\xC2\xA0", false, "Empty decimal String"},
      {"12abc", false, "Invalid decimal string: 12abc"},
      {"0x1F", false, "Invalid decimal string: 0x1F"},
      {"-", false, "Invalid decimal string: -"},
      {"+-1", false, "Invalid decimal string: +-1"},
      {"1_000", false, "Invalid decimal string: 1_000"},
  };
  for (const auto& c : cases) {
    std::string hex, error;
    bool ok = DecimalToHex(c.in, hex, error);
    EXPECT_EQ(ok, c.ok) << c.in;
    EXPECT_EQ(ok ? hex : error, c.out) << c.in;
  }
}

TEST(DeviceIdentity, RandomHexComesFromTheDeterministicGenerator) {
  gorand::Seed(1);
  // Go: rand.New(rand.NewSource(1)).Read of 14 bytes, as hex.
  EXPECT_EQ(generateRandomhex(27), "52fdfc072182654f163f5f0f9a6");
  gorand::Seed(1);
  EXPECT_EQ(generateRandomhex(28), "52fdfc072182654f163f5f0f9a62");
  EXPECT_EQ(generateRandomhex(1).size(), 1u);
  EXPECT_EQ(generateRandomhex(0), "");
  EXPECT_EQ(generateRandomhex(-3), "");
  EXPECT_TRUE(std::regex_match(generateRandomhex(27), std::regex("[0-9a-f]{27}")));
}

TEST(DeviceIdentity, LoginName) {
  identity_for_testing::SetLoginName("alice");
  EXPECT_EQ(GetCurrentUserName(), "alice");
  identity_for_testing::SetLoginName(std::nullopt);
  EXPECT_FALSE(GetCurrentUserName().empty());

  if (geteuid() != 0) GTEST_SKIP() << "needs root to take a user id without a user-database entry";
  test::TempDir dir;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    log::Init("ui", dir.path());
    if (setgid(54321) != 0 || setuid(54321) != 0) _exit(3);
    std::string name = GetCurrentUserName();
    log::Close();
    _exit(name.empty() ? 0 : 4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string text = test::ReadFile(dir / "ui.log");
  EXPECT_NE(text.find("[ERRO]:user: unknown userid 54321\n"), std::string::npos) << text;
}

TEST(Erase, SecretsAreOverwrittenInPlace) {
  std::string password = "s3cret";
  EraseString(password, "*");
  EXPECT_EQ(password, "******");
  std::string other = "abc";
  EraseString(other, "xy");
  EXPECT_EQ(other, "xyxyxy");
  std::string empty;
  EraseString(empty, "*");
  EXPECT_EQ(empty, "");

  SecureBytes bytes = ToSecureBytes("key!");
  EraseBytes(bytes);
  EXPECT_EQ(bytes, SecureBytes(4, 0));
  SecureBytes token = ToSecureBytes("token");
  ZeroizeByteArray(token);
  EXPECT_EQ(token, SecureBytes(5, 0));
  SecureBytes none;
  ZeroizeByteArray(none);
  EXPECT_TRUE(none.empty());
}

TEST(Erase, BigIntegersAndKeys) {
  BIGNUM* n = nullptr;
  ASSERT_GT(BN_dec2bn(&n, "-123456789012345678901234567890"), 0);
  ZeroizeBigInt(n);
  EXPECT_TRUE(BN_is_zero(n));
  EXPECT_FALSE(BN_is_negative(n));
  BN_free(n);
  ZeroizeBigInt(nullptr);

  struct Free {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  };
  std::unique_ptr<EVP_PKEY, Free> rsa(EVP_RSA_gen(1024));
  std::unique_ptr<EVP_PKEY, Free> ec(EVP_EC_gen("P-256"));
  ASSERT_TRUE(rsa && ec);
  ZeroizeRSAPrivateKey(ec);  // not an RSA key: left alone
  ZeroizeECDSAPrivateKey(rsa);
  EXPECT_TRUE(rsa && ec);
  ZeroizeRSAPrivateKey(rsa);
  ZeroizeECDSAPrivateKey(ec);
  EXPECT_FALSE(rsa);
  EXPECT_FALSE(ec);

  EVP_PKEY* raw = EVP_EC_gen("P-384");
  ZeroizeECDSAPrivateKey(raw);
  EXPECT_EQ(raw, nullptr);
  ZeroizeRSAPrivateKey(raw);  // null: left alone
}

}  // namespace
}  // namespace palvine
