// The status functions as the window uses them: a poller on another thread
// calls every one of them throughout an add and a refresh. Each answer must
// be whole and consistent (the sanitizer build checks the rest), and the
// progress of a working operation only climbs.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/profile_add.h"
#include "lib/palvine.h"
#include "tests/support/engine_calls.h"
#include "tests/support/provisioning_world.h"

namespace palvine {
namespace {

using test::ProvisioningWorld;
using test::TakeText;

// Calls every status function until stopped; keeps what it saw.
class Poller {
 public:
  Poller() : thread_([this] { Run(); }) {}
  ~Poller() { Stop(); }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Progress codes seen since the last call, repeats folded; the poller
  // first completes a round begun after this call.
  std::vector<int64_t> TakeCodes() {
    for (int start = rounds_; rounds_ < start + 2 && !stop_;) std::this_thread::yield();
    std::lock_guard guard(mutex_);
    return std::exchange(codes_, {});
  }
  std::vector<std::string> Faults() {
    std::lock_guard guard(mutex_);
    return faults_;
  }
  std::set<std::string> Urls() {
    std::lock_guard guard(mutex_);
    return urls_;
  }
  int rounds() const { return rounds_; }

 private:
  void Fault(std::string what) {
    std::lock_guard guard(mutex_);
    faults_.push_back(std::move(what));
  }

  void Run() {
    while (!stop_) {
      int64_t code = Lib_ProfileAddStatusPercent();
      {
        std::lock_guard guard(mutex_);
        if (codes_.empty() || codes_.back() != code) codes_.push_back(code);
      }
      (void)Lib_ProfileAddStatusAuthFailed();
      auto detail = nlohmann::json::parse(TakeText(Lib_ProfileAddStatusDetail), nullptr, false);
      if (detail.is_discarded() || !detail.contains("result") || !detail.contains("detail")) {
        Fault("status detail is not a whole record");
      }
      std::string url = TakeText(Lib_ProfileGetFailedUrl);
      {
        std::lock_guard guard(mutex_);
        urls_.insert(url);
      }
      auto list = nlohmann::json::parse(TakeText(Lib_ProfileList), nullptr, false);
      int64_t count = Lib_ProfileCount();
      if (list.is_discarded() || !list.contains("count")) Fault("profile list is not a whole document");
      if (count < 0 || count > 1) Fault("profile count " + std::to_string(count));
      ++rounds_;
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> rounds_{0};
  std::mutex mutex_;
  std::vector<int64_t> codes_;
  std::vector<std::string> faults_;
  std::set<std::string> urls_;
  std::thread thread_;
};

void ExpectClimbsTo100(const std::vector<int64_t>& codes) {
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), 100);
  for (size_t i = 1; i < codes.size(); ++i) {
    EXPECT_LT(codes[i - 1], codes[i]) << "progress went back at " << i;
    EXPECT_EQ(codes[i] % 10, 0) << codes[i];
  }
}

TEST(StatusPoller, EveryStatusFunctionDuringAddsAndARefresh) {
  ProvisioningWorld world;
  // The refresh reads the reauth URL from the stored profile's endpoints.
  const std::string reauth = world.service().Url("/reauth");
  Poller poller;

  Lib_ProfileAddAsync(world.Link().c_str());
  WaitForBackgroundAdd();
  std::vector<int64_t> add = poller.TakeCodes();
  ExpectClimbsTo100(add);

  Lib_ProfileRefresh(0);
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
  std::vector<int64_t> refresh = poller.TakeCodes();
  // The refresh starts again at 10 from the add's 100.
  ASSERT_FALSE(refresh.empty());
  EXPECT_EQ(refresh.back(), 100);

  // A second add of the same organisation, failing at its token.
  world.service().SetScenario(R"({"token": {"status": 401}})");
  Lib_ProfileAddAsync(world.Link("token-2").c_str());
  WaitForBackgroundAdd();
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), -29);
  EXPECT_TRUE(Lib_ProfileAddStatusAuthFailed());
  EXPECT_EQ(TakeText(Lib_ProfileGetFailedUrl), reauth);

  poller.Stop();
  EXPECT_GT(poller.rounds(), 0);
  EXPECT_TRUE(poller.Faults().empty()) << poller.Faults().front();
  // The URL was either not yet known or the organisation's, never a torn text.
  for (const auto& url : poller.Urls()) EXPECT_TRUE(url.empty() || url == reauth) << url;
}

}  // namespace
}  // namespace palvine
