/*
 * Drives the Python provisioning service through files in its temporary directory. Start writes
 * scenario.json, spawns python3 with --dir, and waits for ready.json to learn the port and base
 * URL. SetScenario rewrites scenario.json, Journal parses journal.jsonl line by line, OpenGate
 * creates files under gates/ and ClearJournal deletes the journal. A start failure is recorded in
 * startError_ instead of being thrown, and pid_ stays -1 so Running() is false. ServiceTrust
 * scopes the environment so TLS clients trust the service's CA and see no proxy settings.
 */
#include "tests/support/provisioning_service.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/utilities/base64.h"

extern char** environ;

namespace palvine::test {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The conversion to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Missing, null or non-string values read as an empty string.
std::string TextOf(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

std::optional<std::string> JournalEntry::Header(std::string_view name) const {
  std::string wanted = Lower(name);
  for (const auto& [key, value] : headers) {
    // The first matching header in sent order wins.
    if (Lower(key) == wanted) return value;
  }
  return std::nullopt;
}

std::vector<std::string> JournalEntry::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

ProvisioningService::ProvisioningService(std::string_view scenario) {
  Options options;
  options.scenario = std::string(scenario);
  Start(options);
}

ProvisioningService::ProvisioningService(const Options& options) { Start(options); }

void ProvisioningService::Start(const Options& options) {
  // The scenario is written before the spawn, so the very first request already finds it.
  SetScenario(options.scenario);
  std::string script = SourceDir() + "/tests/peers/provisioning_service.py";
  std::string log = dir_ / "service.log";
  std::vector<std::string> args = {"/usr/bin/python3", script, "--dir", dir_.path()};
  for (const auto& name : options.serverNames) {
    args.push_back("--server-name");
    args.push_back(name);
  }
  std::vector<char*> argv;
  // argv points into `args`, which must stay alive until posix_spawn returns.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_TRUNC gives each start a fresh log, and descriptor 2 is then duplicated from it, so both
  // streams land there.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    startError_ = "cannot start /usr/bin/python3";
    return;
  }

  std::string ready = dir_ / "ready.json";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The service signals readiness by creating ready.json. The loop polls every 10 ms, reports an
  // early exit of the child, and gives up after 30 seconds.
  while (!FileExists(ready)) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      startError_ = "the service ended at start: " + ReadFile(log);
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      startError_ = "the service did not become ready: " + ReadFile(log);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Parsing without exceptions: invalid text yields a discarded value, which fails the is_object
  // test.
  nlohmann::json info = nlohmann::json::parse(ReadFile(ready), nullptr, false);
  if (!info.is_object() || !info["port"].is_number_integer()) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    startError_ = "unreadable ready file";
    return;
  }
  pid_ = pid;
  port_ = info["port"].get<int>();
  baseUrl_ = TextOf(info["base"]);
}

ProvisioningService::~ProvisioningService() {
  // Nothing to stop when the start failed.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Three seconds for a clean exit after SIGTERM, then SIGKILL.
  while (waitpid(pid_, &status, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ProvisioningService::SetScenario(std::string_view json) {
  std::string path = dir_ / "scenario.json";
  // Writing to a temporary name and renaming means the service never reads a half-written
  // scenario.
  WriteFile(path + ".tmp", json);
  std::rename((path + ".tmp").c_str(), path.c_str());
}

std::vector<JournalEntry> ProvisioningService::Journal() const {
  std::vector<JournalEntry> entries;
  // A missing journal reads as empty text and gives no entries.
  for (const auto& line : SplitLines(ReadFile(dir_ / "journal.jsonl"))) {
    nlohmann::json raw = nlohmann::json::parse(line, nullptr, false);
    // Lines that do not parse as an object, such as a partly written last line, are skipped.
    if (!raw.is_object()) continue;
    JournalEntry entry;
    entry.method = TextOf(raw["method"]);
    entry.target = TextOf(raw["target"]);
    entry.path = TextOf(raw["path"]);
    if (raw["query"].is_string()) entry.query = raw["query"].get<std::string>();
    entry.version = TextOf(raw["version"]);
    entry.alpn = TextOf(raw["alpn"]);
    // A missing "headers" member reads as null and yields no pairs; only two-element arrays become
    // headers.
    for (const auto& pair : raw["headers"]) {
      if (pair.is_array() && pair.size() == 2) entry.headers.emplace_back(TextOf(pair[0]), TextOf(pair[1]));
    }
    SecureBytes body;
    // The body stays empty when the base64 text does not decode.
    if (base64::DecodeStd(TextOf(raw["body_b64"]), body)) entry.body.assign(AsText(body));
    entry.route = TextOf(raw["route"]);
    entry.status = raw["status"].is_number_integer() ? raw["status"].get<int>() : 0;
    entry.connection = raw["connection"].is_number_integer() ? raw["connection"].get<int>() : 0;
    entry.raw = std::move(raw);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool ProvisioningService::WaitForRequests(size_t count, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The whole journal is read and parsed again on each 10 ms poll.
  while (Journal().size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Removing a journal that does not exist is ignored.
void ProvisioningService::ClearJournal() { unlink((dir_ / "journal.jsonl").c_str()); }

// A gate is opened by creating an empty file named after it under gates/.
void ProvisioningService::OpenGate(std::string_view name) { WriteFile(dir_ / ("gates/" + std::string(name)), ""); }

std::string ProvisioningService::Log() const { return ReadFile(dir_ / "service.log"); }


ServiceTrust::ServiceTrust(const ProvisioningService& service) {
  // SSL_CERT_DIR is removed, so the only trust source this object sets up is the service's CA
  // file.
  env_.push_back(std::make_unique<ScopedEnv>("SSL_CERT_FILE", service.CaFile()));
  env_.push_back(std::make_unique<ScopedEnv>("SSL_CERT_DIR", std::nullopt));
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                           "no_proxy", "NO_PROXY"}) {
    env_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
  }
}

}  // namespace palvine::test
