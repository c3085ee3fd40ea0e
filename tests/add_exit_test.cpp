// A process that ends right after the background add's final code, while the
// add's last post to the service still waits for its answer: it ends cleanly,
// and only once that post is over. The process is this test program started
// again in the program's role.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "lib/palvine.h"
#include "tests/support/command.h"
#include "tests/support/provisioning_world.h"

namespace palvine {
namespace {

using test::ProvisioningWorld;

constexpr char kLinkVariable[] = "PALVINE_ADD_EXIT_LINK";
constexpr char kMarker[] = "/exiting";

// The program's part: the add, its polling, the log closed, then exit.
[[noreturn]] void RunAsTheProgram(const char* link) {
  const std::string home = std::getenv("HOME");
  const std::string data = home + "/.selvo-palvine";
  Lib_LogInit("ui", data.c_str());
  Lib_ProfileAddAsync(link);
  int64_t code = 0;
  while ((code = Lib_ProfileAddStatusPercent()) >= 0 && code != 100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the window polls likewise
  }
  Lib_LogClose();
  test::WriteFile(home + kMarker, std::to_string(code));
  std::exit(code == 100 ? 0 : 3);
}

std::string ThisProgram() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

TEST(AddExit, EndsCleanlyOnceTheHeldEventPostIsOver) {
  if (const char* link = std::getenv(kLinkVariable)) RunAsTheProgram(link);

  // The service holds its answer to the add's event until the test opens the gate.
  ProvisioningWorld world({R"({"events": {"status": 204, "gate": "events"}})", true});
  test::ScopedEnv link(kLinkVariable, world.Link());
  const std::string program = ThisProgram();
  ASSERT_FALSE(program.empty());
  const std::string filter = std::string("--gtest_filter=") + testing::UnitTest::GetInstance()->current_test_suite()->name() +
                             "." + testing::UnitTest::GetInstance()->current_test_info()->name();
  std::atomic<bool> ended{false};
  test::CommandResult result;
  std::thread runner([&] {
    result = test::RunCommand({program, filter});
    ended = true;
  });

  // Final code out, log closed, exit under way: the post still waits.
  const bool exiting = test::WaitFor([&] { return test::FileExists(world.Home() + kMarker) || ended; },
                                     std::chrono::seconds(60));
  EXPECT_TRUE(exiting);
  EXPECT_FALSE(ended) << result.output;
  EXPECT_EQ(test::ReadFile(world.Home() + kMarker), "100");
  world.service().OpenGate("events");
  runner.join();

  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
  bool posted = false;
  for (const auto& request : world.service().Journal()) posted = posted || request.route == "events";
  EXPECT_TRUE(posted);
}

}  // namespace
}  // namespace palvine
