// Key generation and certificate request time per key type.
//   csr_bench [runs]     (default 9; medians are reported)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/data/csr.h"
#include "common/logger/log.h"

namespace {

using namespace palvine;
using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// For an even count the two middle values are averaged: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives
// (2 + 3) / 2 = 2.5. Callers must pass at least one value; main calls it only for types with
// samples.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct KeyType {
  const char* name;
  CSRAttributes attributes;
};

// Only key type, size and signature are set; every other attribute keeps its default.
CSRAttributes Rsa(int bits) {
  CSRAttributes a;
  a.KeyType = kKeyTypeRSA;
  a.KeySizeRSA = bits;
  a.SignatureAlgorithm = CSRSignatureAlgorithm::SHA256WithRSA;
  return a;
}

CSRAttributes Ec(CSRCurve curve, CSRSignatureAlgorithm algorithm) {
  CSRAttributes a;
  a.KeyType = kKeyTypeEC;
  a.CurveEC = curve;
  a.SignatureAlgorithm = algorithm;
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric or zero argument gives atoi 0, which max raises to 1; without an argument there
  // are 9 runs.
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

  // GenerateCSRData logs; keep its lines out of the figures' output.
  char folder[] = "/tmp/palvine-bench-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so folder then names the created directory and is reused
  // for the log and for clean-up.
  if (mkdtemp(folder) == nullptr) return 1;
  log::Init("csr_bench", folder);

  const KeyType types[] = {
      {"RSA 2048, SHA-256", Rsa(2048)},
      {"RSA 3072, SHA-256", Rsa(3072)},
      {"RSA 4096, SHA-256", Rsa(4096)},
      {"EC P-256, ECDSA-SHA256", Ec(CSRCurve::P256, CSRSignatureAlgorithm::ECDSAWithSHA256)},
      {"EC P-384, ECDSA-SHA384", Ec(CSRCurve::P384, CSRSignatureAlgorithm::ECDSAWithSHA384)},
      {"EC P-521, ECDSA-SHA512", Ec(CSRCurve::P521, CSRSignatureAlgorithm::ECDSAWithSHA512)},
  };
  std::printf("median of %d runs, milliseconds\n", runs);
  std::printf("%-24s %14s %10s %16s\n", "key type", "key generation", "request", "GenerateCSRData");
  int status = 0;
  for (const auto& type : types) {
    std::vector<double> keygen, request, whole;
    for (int i = 0; i < runs; ++i) {
      std::string error;
      ossl::PkeyPtr key;
      auto t0 = Clock::now();
      // Each run times three stages: key generation, a request signed with that key, and a
      // separate GenerateCSRData call from the same attributes, not from the key just made.
      bool ok = GenerateKeyPair(type.attributes, key, error);
      auto t1 = Clock::now();
      std::vector<uint8_t> der;
      // The && skips the request when key generation failed, keeping the first error text.
      ok = ok && CreateCertificateRequest(key.get(), type.attributes.SignatureAlgorithm, der, error);
      auto t2 = Clock::now();
      CSRData data = GenerateCSRData(type.attributes);
      auto t3 = Clock::now();
      // A failed run ends that type's runs and sets exit status 1; its times are never pushed, but
      // samples from earlier runs are still reported.
      if (!ok || !data.ok) {
        std::fprintf(stderr, "%s failed: %s\n", type.name, error.c_str());
        status = 1;
        break;
      }
      keygen.push_back(Millis(t1 - t0));
      request.push_back(Millis(t2 - t1));
      whole.push_back(Millis(t3 - t2));
    }
    // A type whose first run failed has no samples and prints no row.
    if (keygen.empty()) continue;
    std::printf("%-24s %14.2f %10.2f %16.2f\n", type.name, Median(keygen), Median(request), Median(whole));
  }
  log::Close();
  std::string log = std::string(folder) + "/csr_bench.log";
  // The log file goes first because rmdir only removes an empty folder.
  unlink(log.c_str());
  rmdir(folder);
  return status;
}
