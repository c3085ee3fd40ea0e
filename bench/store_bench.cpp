// Profile store costs on 1,000 stored profiles: count and list on an
// unchanged store (one stat each) and the reload after the file changed.
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/data/profile_store.h"
#include "common/profile_list.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/encryption.h"
#include "common/utilities/json_codec.h"
#include "lib/palvine.h"

using namespace palvine;
using Clock = std::chrono::steady_clock;

// With the 7 rounds used here this is the fourth value after sorting; for an even count it takes
// the upper middle.
static double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
static double MicrosPerCall(F f, int calls) {
  auto start = Clock::now();
  for (int i = 0; i < calls; ++i) f();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

int main() {
  char folder[] = "/tmp/palvine-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  // The final 1 overwrites any existing HOME for the rest of the process, before the store is
  // first used.
  setenv("HOME", folder, 1);
  std::vector<PalvineProfile> profiles(1000);
  for (size_t i = 0; i < profiles.size(); ++i) {
    PalvineProfile& p = profiles[i];
    p.MconfigEndPointUrl = "https://org" + std::to_string(i) + ".example/config";
    p.MuserInfo.MorganizationName = "Organisation " + std::to_string(i);
    p.MwirelessProfile.Mssid = "ssid-" + std::to_string(i);
    // Fixed filler texts give each profile 1400 + 1700 + 1300 = 4400 bytes of certificate and key
    // data before encoding.
    p.McertPublicPEM = json::ByteString::FromText(std::string(1400, 'c'));
    p.McertPrivatePEM = json::ByteString::FromText(std::string(1700, 'k'));
    p.MCACertPublicPEM = json::ByteString::FromText(std::string(1300, 'a'));
  }
  json::Writer writer;
  Write(writer, profiles);
  SecureBytes encrypted;
  std::string error;
  // The store file is written as encrypted bytes from the encoded list; an encryption failure
  // exits with 1 and leaves the temporary folder behind.
  if (!encryption::EncryptBytesWithSecureGPG(writer.TakeBytes(), encrypted, error)) return 1;
  std::string path = GetUserDataFolder("profiles.wyqdata");
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(encrypted.data(), 1, encrypted.size(), file);
  std::fclose(file);

  // This call pays the initial read, decrypt and decode, so the rounds below start from an
  // unchanged, already loaded store.
  GetProfileCount();  // first load
  std::vector<double> count, list, reload;
  for (int round = 0; round < 7; ++round) {
    count.push_back(MicrosPerCall([] { (void)GetProfileCount(); }, 2000));
    list.push_back(MicrosPerCall(
        [] {
          char* text = nullptr;
          Lib_ProfileList(&text);
          std::free(text);
        },
        200));
    reload.push_back(MicrosPerCall(
        [&] {
          // utime with a null buffer sets both access and modification times to the current time.
          utime(path.c_str(), nullptr);  // a new modification time forces a reload
          (void)GetProfileCount();
        },
        5));
  }
  std::printf("store of %zu profiles, %zu bytes on disk (median of 7 rounds)\n", profiles.size(), encrypted.size());
  std::printf("count, unchanged store:   %10.2f us per call\n", Median(count));
  std::printf("Lib_ProfileList, unchanged store: %10.2f us per call\n", Median(list));
  std::printf("count after file change:  %10.2f us per call (read, decrypt, decode)\n", Median(reload));
  // Clean-up removes the whole temporary folder with everything the store created in it; the exit
  // status reports only this removal.
  std::string command = std::string("rm -rf ") + folder;
  return std::system(command.c_str()) == 0 ? 0 : 1;
}
