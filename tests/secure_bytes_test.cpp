#include "common/utilities/secure_bytes.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "common/data/records.h"

// Every block this program frees is looked at while a case watches: a secret
// still readable in freed memory is what a core dump or a later allocation
// would see.
namespace {

constexpr char kMarker[] = "SECRET-MARKER-0123456789-abcdefghijklmnopqrstuvwxyz";
std::atomic<bool> watching{false};
std::atomic<int> leftInFreedMemory{0};

void Inspect(void* block) {
  if (block == nullptr || !watching.load()) return;
  size_t size = malloc_usable_size(block);
  if (memmem(block, size, kMarker, sizeof kMarker - 1) != nullptr) leftInFreedMemory.fetch_add(1);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  Inspect(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Inspect(block);
  std::free(block);
}

namespace palvine {
namespace {

struct Case {
  const char* name;
  std::function<void(const std::string& secret)> use;
  bool wiped;
};

TEST(SecureText, FreedCopiesOfSecretsHoldNoneOfTheirBytes) {
  const std::string secret = kMarker;
  const Case cases[] = {
      // The control row: the detector sees what an ordinary string leaves behind.
      {"plain string", [](const std::string& s) { std::string copy = s; }, false},
      {"wiping string and its copies",
       [](const std::string& s) {
         SecureString text = ToSecureString(s);
         SecureString copy = text;
         SecureString moved = std::move(copy);
         text += "grown past its first buffer to force a reallocation of the text";
       },
       true},
      {"profile secrets through copies and a growing list",
       [](const std::string& s) {
         PalvineProfile profile;
         profile.McertPassword = ToSecureString(s);
         profile.MwirelessProfile.MestToken = ToSecureString(s);
         profile.MwiredProfile.MestToken = ToSecureString(s);
         profile.MpasspointProfile.MestToken = ToSecureString(s);
         profile.MaccessToken.MaccessToken = ByteString::FromText(s);
         profile.Motp = ByteString::FromText(s);
         std::vector<PalvineProfile> list;
         for (int i = 0; i < 20; ++i) list.push_back(profile);
         PalvineProfile copy = list.back();
       },
       true},
      // Longer than the small-string buffer, so the text lives in a heap
      // block; the secret after a prefix, as emptying the string alone
      // overwrites its first byte with the terminator.
      {"plain string erased before it is freed",
       [](const std::string& s) {
         std::string copy = "password=" + s;
         Erase(copy);
       },
       true},
      {"link and token records",
       [](const std::string& s) {
         BrowserRedirectData link;
         link.Mtoken = ToSecureString(s);
         tempAccessTokenData token;
         token.Tt = ToSecureString(s);
         BrowserRedirectData linkCopy = link;
         tempAccessTokenData tokenCopy = token;
       },
       true},
      {"a profile written and read back",
       [](const std::string& s) {
         PalvineProfile profile;
         profile.McertPassword = ToSecureString(s);
         profile.MwirelessProfile.MestToken = ToSecureString(s);
         SecureBytes text = ToJsonBytes(std::vector<PalvineProfile>{profile});
         std::vector<PalvineProfile> back;
         std::string error;
         ASSERT_TRUE(FromJsonText(AsText(text), back, error)) << error;
         ASSERT_EQ(back.at(0).McertPassword, profile.McertPassword);
       },
       true},
  };
  for (const Case& c : cases) {
    leftInFreedMemory = 0;
    watching = true;
    c.use(secret);
    watching = false;
    if (c.wiped) {
      EXPECT_EQ(leftInFreedMemory.load(), 0) << c.name;
    } else {
      EXPECT_GT(leftInFreedMemory.load(), 0) << c.name;
    }
  }
}

// The stored form of the secret fields is the same text as before they were
// held in wiping strings.
TEST(SecureText, StoredFormOfSecretFieldsIsUnchanged) {
  PalvineProfile profile;
  profile.McertPassword = ToSecureString("pass\"word");
  profile.MwiredProfile.MestToken = ToSecureString("est<token>");
  std::string text = ToJsonText(profile);
  EXPECT_NE(text.find(R"("mCertPassword":"pass\"word")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("est_token":"est\u003ctoken\u003e")"), std::string::npos) << text;
  PalvineProfile back;
  std::string error;
  ASSERT_TRUE(FromJsonText(text, back, error)) << error;
  EXPECT_EQ(ToJsonText(back), text);
}

}  // namespace
}  // namespace palvine
