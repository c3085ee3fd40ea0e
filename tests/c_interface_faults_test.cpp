// The C interface when a dependency throws: the host program is not C++, so
// every call must come back with its result or its failure value, and the
// engine must go on working afterwards. The fault is an allocation that
// fails: this program replaces the global allocator so that the k-th
// allocation after arming throws, wherever it happens (the standard library,
// nlohmann-json, our own code): std::bad_alloc, or a value of another type,
// which a handler for std::exception alone would let through.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <string>

#include "common/data/https_client.h"
#include "common/profile_add.h"
#include "common/utilities/c_boundary.h"
#include "lib/palvine.h"
#include "tests/support/engine_calls.h"
#include "tests/support/provisioning_world.h"

namespace {

// Allocations left before one throws; negative: none throws.
std::atomic<long> gAllocationsLeft{-1};

enum class Thrown { kBadAlloc, kInt, kOtherType };
std::atomic<Thrown> gThrown{Thrown::kBadAlloc};
struct NotAStdException {
  int code;
};

}  // namespace

void* operator new(std::size_t size) {
  if (gAllocationsLeft.load(std::memory_order_relaxed) >= 0 && gAllocationsLeft.fetch_sub(1) == 0) {
    switch (gThrown.load()) {
      case Thrown::kInt:
        throw 7;
      case Thrown::kOtherType:
        throw NotAStdException{7};
      case Thrown::kBadAlloc:
        break;
    }
    throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// The compiler sees free() of a block from operator new; here both are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace palvine {
namespace {

using test::ProvisioningWorld;

// Arms the fault for one call; tells whether it fired. The call itself
// allocates nothing of the test's own, so every fault lands in the engine.
bool CallWithFailingAllocation(long k, const std::function<void()>& call) {
  gAllocationsLeft = k;
  call();
  bool fired = gAllocationsLeft.load() < 0;
  gAllocationsLeft = -1;
  return fired;
}

bool IsFinalCode(int64_t code) { return code == 100 || code < 0; }

// What one call left: its result and its text block.
struct Outcome {
  int64_t result = 0;
  char* text = nullptr;

  // The text (freed); a missing block reads as a marker no call returns.
  std::string Take() {
    std::string out = text != nullptr ? std::string(text, static_cast<size_t>(result)) : "<no block>";
    std::free(text);
    text = nullptr;
    return out;
  }
};

struct Row {
  const char* function;
  std::function<void(Outcome&)> call;
  // Judges the outcome: the normal result or the failure value.
  std::function<bool(Outcome&)> accept;
  // Every allocation of the call fails in turn, not a spread of them.
  bool everyAllocation = false;
};

std::function<bool(Outcome&)> TextIsOr(const std::string& normal) {
  return [normal](Outcome& o) {
    std::string text = o.Take();
    return text == normal || text.empty();
  };
}

// What the failing allocation throws, and how the ERRO line names it.
struct ThrownKind {
  const char* name;
  Thrown thrown;
  const char* cause;
};

void PrintTo(const ThrownKind& kind, std::ostream* out) { *out << kind.name; }

class CInterfaceFaults : public testing::TestWithParam<ThrownKind> {
 protected:
  void SetUp() override {
    https::SetWaitLimitsForTesting(std::chrono::seconds(5), std::chrono::seconds(5));
    ASSERT_EQ(test::AddProfileNow(world_.Link()), 100);
    gThrown = GetParam().thrown;
  }
  void TearDown() override {
    gThrown = Thrown::kBadAlloc;
    https::ResetWaitLimitsForTesting();
  }

  ProvisioningWorld world_;
};

TEST_P(CInterfaceFaults, ThrowingDependencyGivesTheFailureValue) {
  Outcome missing;
  missing.result = Lib_ProfileDelete(7, &missing.text);
  const std::string link = world_.Link("token-2");
  // An add that ends at its first step, so that every allocation of it can
  // fail in turn: also those before that step's code is published, while the
  // window reads 0, "in progress".
  const std::string unparsable = "selvodp://provision?nothing=here";
  auto finalCode = [](Outcome& o) {
    std::free(o.text);
    o.text = nullptr;
    return IsFinalCode(Lib_ProfileAddStatusPercent());
  };

  const std::vector<Row> rows = {
      {"Lib_ProfileCount", [](Outcome& o) { o.result = Lib_ProfileCount(); },
       [](Outcome& o) { return o.result == 1 || o.result == 0; }},
      {"Lib_ProfileList", [](Outcome& o) { o.result = Lib_ProfileList(&o.text); },
       TextIsOr(test::TakeText(Lib_ProfileList))},
      {"Lib_ProfileAddStatusDetail", [](Outcome& o) { o.result = Lib_ProfileAddStatusDetail(&o.text); },
       TextIsOr(test::TakeText(Lib_ProfileAddStatusDetail))},
      {"Lib_ProfileGetFailedUrl", [](Outcome& o) { o.result = Lib_ProfileGetFailedUrl(&o.text); },
       TextIsOr(test::TakeText(Lib_ProfileGetFailedUrl))},
      {"Lib_ProfileDelete out of range", [](Outcome& o) { o.result = Lib_ProfileDelete(7, &o.text); },
       TextIsOr(missing.Take())},
      // Any text: the answer depends on the step that failed.
      {"Lib_SSCertificateList", [](Outcome& o) { o.result = Lib_SSCertificateList(0, &o.text); },
       [](Outcome& o) { return o.Take() != "<no block>"; }},
      {"Lib_RevokeCurrentProfile", [](Outcome& o) { o.result = Lib_RevokeCurrentProfile(0, false) ? 1 : 0; },
       [](Outcome&) { return true; }},
      {"Lib_SendLogs", [](Outcome& o) { o.result = Lib_SendLogs(); },
       [](Outcome& o) { return o.result == 0 || o.result == 1; }},
      {"Lib_ProfileAdd", [&](Outcome& o) { o.result = Lib_ProfileAdd(link.c_str(), &o.text); }, finalCode},
      {"Lib_ProfileAddAsync",
       [&](Outcome&) {
         Lib_ProfileAddAsync(link.c_str());
         WaitForBackgroundAdd();
       },
       finalCode},
      {"Lib_ProfileRefresh", [](Outcome&) { Lib_ProfileRefresh(0); }, finalCode},
      {"Lib_ProfileAddAsync of a link that does not parse",
       [&](Outcome&) {
         Lib_ProfileAddAsync(unparsable.c_str());
         WaitForBackgroundAdd();
       },
       finalCode, true},
  };
  world_.TakeLog();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.function);
    // The k-th allocation of the call fails, for k spread over all of it,
    // until k passes the call's last allocation.
    int fired = 0;
    for (long k = 0;; k = row.everyAllocation || k < 8 ? k + 1 : k * 2) {
      Outcome outcome;
      bool threw = CallWithFailingAllocation(k, [&] { row.call(outcome); });
      EXPECT_TRUE(row.accept(outcome)) << "k = " << k;
      if (!threw) break;
      ++fired;
    }
    EXPECT_GT(fired, 0);
    // Nothing was left locked or half-done.
    EXPECT_EQ(Lib_ProfileCount(), 1);
    EXPECT_FALSE(test::TakeText(Lib_ProfileList).empty());
  }
  // What was thrown was caught and named.
  int named = 0;
  for (const std::string& line : world_.TakeLog()) {
    if (line.starts_with("[ERRO]:" + std::string(kUnexpectedFailure)) &&
        line.ends_with(": " + std::string(GetParam().cause)))
      ++named;
  }
  EXPECT_GT(named, 0);
  // A whole add still works after all of it.
  Lib_ProfileAddAsync(world_.Link("token-3").c_str());
  WaitForBackgroundAdd();
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
  EXPECT_EQ(Lib_ProfileCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Thrown, CInterfaceFaults,
                         testing::Values(ThrownKind{"bad_alloc", Thrown::kBadAlloc, "std::bad_alloc"},
                                         // Values a handler for std::exception alone lets through.
                                         ThrownKind{"int", Thrown::kInt, "unknown exception"},
                                         ThrownKind{"other_type", Thrown::kOtherType, "unknown exception"}),
                         [](const testing::TestParamInfo<ThrownKind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palvine
