// One full add against the local peers (provisioning + EST test service, Go
// stand-in of the local network service, NetworkManager mock), with an EC
// P-256 key and with an RSA-2048 key: the total, the time of each step, and
// the floor (key generation plus one HTTPS round trip, TLS handshake
// included, per request the add made). The storage key exists beforehand.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/data/csr.h"
#include "common/data/csr_attributes.h"
#include "common/data/https_client.h"
#include "common/profile_add.h"
#include "common/utilities/encryption.h"
#include "lib/palvine.h"
#include "tests/support/provisioning_world.h"

using namespace palvine;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

struct Run {
  double total = 0;
  double cpu = 0;  // this process's CPU time: the engine's own work, TLS and key generation included
  std::vector<std::pair<int64_t, double>> steps;  // code, ms since the previous code
  size_t requests = 0;
};

Run OneAdd(test::ProvisioningWorld& world, const std::string& token) {
  Run run;
  world.service().ClearJournal();
  double cpuStart = CpuMs();
  auto start = Clock::now(), last = start;
  Lib_ProfileAddAsync(world.Link(token).c_str());
  int64_t shown = 0;
  for (;;) {
    int64_t code = Lib_ProfileAddStatusPercent();
    if (code != shown) {
      auto now = Clock::now();
      run.steps.push_back({code, Ms(now - last)});
      last = now;
      shown = code;
    }
    if (code == 100 || code < 0) break;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  run.total = Ms(Clock::now() - start);
  WaitForBackgroundAdd();
  run.cpu = CpuMs() - cpuStart;
  run.requests = world.service().Journal().size() - 1;  // the event is sent after 100
  return run;
}

double KeyGeneration(const CSRAttributes& attributes) {
  std::vector<double> times;
  for (int i = 0; i < 7; ++i) {
    ossl::PkeyPtr key;
    std::string error;
    auto start = Clock::now();
    GenerateKeyPair(attributes, key, error);
    times.push_back(Ms(Clock::now() - start));
  }
  return Median(times);
}

// Wall time of one HTTPS request with its handshake, and this process's CPU
// time for it (the client side of TLS).
std::pair<double, double> RoundTrip(test::ProvisioningWorld& world) {
  std::vector<double> times;
  double cpuStart = CpuMs();
  constexpr int kCount = 15;
  for (int i = 0; i < kCount; ++i) {
    https::Request request;
    request.url = world.service().Url("/userinfo");
    auto start = Clock::now();
    https::Perform(request);
    times.push_back(Ms(Clock::now() - start));
  }
  return {Median(times), (CpuMs() - cpuStart) / kCount};
}

void Report(const char* name, test::ProvisioningWorld& world, const CSRAttributes& attributes) {
  OneAdd(world, "warm-up");  // storage key, caches
  std::vector<Run> runs;
  for (int i = 0; i < 7; ++i) runs.push_back(OneAdd(world, "token-" + std::to_string(i)));
  std::vector<double> totals, cpu;
  for (const auto& r : runs) {
    totals.push_back(r.total);
    cpu.push_back(r.cpu);
  }
  double total = Median(totals);
  double keygen = KeyGeneration(attributes);
  auto [trip, tripCpu] = RoundTrip(world);
  size_t requests = runs.front().requests;
  double floor = keygen + static_cast<double>(requests) * trip;
  std::printf("%s: full add %.1f ms (median of %zu)\n", name, total, runs.size());
  std::printf("  steps of the median run:");
  const Run& median = *std::min_element(runs.begin(), runs.end(), [&](const Run& a, const Run& b) {
    return std::abs(a.total - total) < std::abs(b.total - total);
  });
  for (const auto& [code, ms] : median.steps) std::printf(" %lld:%.1f", static_cast<long long>(code), ms);
  std::printf("\n  floor: key generation %.1f ms + %zu requests x %.2f ms round trip = %.1f ms\n", keygen, requests,
              trip, floor);
  std::printf("  ratio add / floor: %.2f\n", total / floor);
  double own = Median(cpu) - keygen - static_cast<double>(requests) * tripCpu;
  std::printf("  CPU time of this process during the add: %.1f ms; less key generation and %zu x %.2f ms of HTTPS "
              "client work: the add's own work %.1f ms = %.1f%% of the total\n",
              Median(cpu), requests, tripCpu, own, 100.0 * own / total);
}

}  // namespace

int main(int argc, char** argv) {
  std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "ec") {
    test::ProvisioningWorld world;  // EC P-256 from the test service's default attributes
    CSRAttributes ec = DefaultCSRAttributes();
    ec.KeyType = kKeyTypeEC;
    ec.CurveEC = CSRCurve::P256;
    Report("EC P-256", world, ec);
  }
  if (only.empty() || only == "rsa") {
    test::ProvisioningWorld world({R"({"csrattrs": {"status": 204}})", true});  // defaults: RSA 2048
    Report("RSA-2048", world, DefaultCSRAttributes());
  }
  return 0;
}
