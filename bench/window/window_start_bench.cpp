// Start-up of the window against a bare Qt Widgets window of the same size,
// both started the same way on the X server in DISPLAY: time from fork to the
// first damage report of the program's top-level window (X DAMAGE, so that
// neither program needs a hook of its own), resident memory after 1.5 s idle,
// and how soon a second start's link shows on the running window once the
// second process has ended. Runs alternate between the two programs.
//
// Usage: window_start_bench <runs> <palvine> <bare window> [link]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "figures.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Xcb {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  uint8_t damageEvent = 0;
  ~Xcb() {
    if (connection) xcb_disconnect(connection);
  }
};

bool Connect(Xcb& x) {
  x.connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x.connection)) return false;
  x.root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x.connection, &xcb_damage_id);
  if (!damage || !damage->present) return false;
  x.damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
  free(xcb_damage_query_version_reply(x.connection, xcb_damage_query_version(x.connection, 1, 1), nullptr));
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x.connection, x.root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x.connection);
  return true;
}

pid_t Spawn(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits for the next DAMAGE report on any watched window, watching every new
// top-level window as it is created. Gives its time, or nothing once `until`
// has passed.
std::optional<Clock::time_point> NextDamage(Xcb& x, std::vector<xcb_damage_damage_t>& damages,
                                            Clock::time_point until) {
  while (Clock::now() < until) {
    xcb_generic_event_t* event = xcb_poll_for_event(x.connection);
    if (!event) {
      usleep(200);
      continue;
    }
    const auto now = Clock::now();
    std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
      const xcb_damage_damage_t damage = xcb_generate_id(x.connection);
      xcb_damage_create(x.connection, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      damages.push_back(damage);
      xcb_flush(x.connection);
    } else if (type == x.damageEvent) {
      auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
      xcb_damage_subtract(x.connection, notify->damage, XCB_NONE, XCB_NONE);
      xcb_flush(x.connection);
      return now;
    }
  }
  return std::nullopt;
}

// Events already queued, with their damage cleared.
void Drain(Xcb& x, std::vector<xcb_damage_damage_t>& damages) {
  while (NextDamage(x, damages, Clock::now() + std::chrono::milliseconds(50))) {
  }
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

struct Run {
  double firstPaintMs = -1;
  long residentKiB = -1;
  double linkShownMs = -1;  // after the second process ended
};

Run Measure(Xcb& x, const std::vector<std::string>& argv, const std::string& link) {
  Run run;
  std::vector<xcb_damage_damage_t> damages;
  Drain(x, damages);
  const auto start = Clock::now();
  const pid_t pid = Spawn(argv);
  if (const auto painted = NextDamage(x, damages, start + std::chrono::seconds(20))) {
    run.firstPaintMs = MsSince(start, *painted);
    // Idle: let the start-up's own repaints settle, then read the memory.
    const auto idle = *painted + std::chrono::milliseconds(1500);
    while (NextDamage(x, damages, idle)) {
    }
    run.residentKiB = ResidentKiB(pid);
    if (!link.empty()) {
      const pid_t second = Spawn({argv[0], link});
      int status = 0;
      waitpid(second, &status, 0);
      const auto ended = Clock::now();
      if (const auto shown = NextDamage(x, damages, ended + std::chrono::seconds(5))) {
        run.linkShownMs = std::max(0.0, MsSince(ended, *shown));
      }
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  for (xcb_damage_damage_t damage : damages) xcb_damage_destroy(x.connection, damage);
  xcb_flush(x.connection);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <runs> <palvine> <bare window> [link]\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string link = argc > 4 ? argv[4] : "";
  Xcb x;
  if (!Connect(x)) {
    std::fprintf(stderr, "no X server with the DAMAGE extension in DISPLAY\n");
    return 2;
  }
  std::vector<double> paint[2], memory[2], linkShown;
  for (int i = 0; i < runs; ++i) {
    for (int which = 0; which < 2; ++which) {
      const Run run = Measure(x, {which == 0 ? argv[2] : argv[3]}, which == 0 ? link : "");
      paint[which].push_back(run.firstPaintMs);
      memory[which].push_back(run.residentKiB / 1024.0);
      if (which == 0 && !link.empty()) linkShown.push_back(run.linkShownMs);
    }
  }
  PrintFigures("first paint, palvine", paint[0], "ms");
  PrintFigures("first paint, bare window", paint[1], "ms");
  PrintFigures("resident after 1.5 s idle, palvine", memory[0], "MiB");
  PrintFigures("resident after 1.5 s idle, bare", memory[1], "MiB");
  if (!link.empty()) PrintFigures("second start's link shown", linkShown, "ms after it ended");
  std::printf("ratios of medians: first paint %.2f, memory %.2f\n", Median(paint[0]) / Median(paint[1]),
              Median(memory[0]) / Median(memory[1]));
  return 0;
}
