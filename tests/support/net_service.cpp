#include "tests/support/net_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "common/service/rpc_client.h"
#include "common/service/service_paths.h"
#include "common/utilities/json_codec.h"

namespace palvine::test {

namespace {

constexpr const char* kScenarioFile = "scenario.json";
constexpr const char* kJournalFile = "journal.jsonl";
constexpr const char* kPeerLog = "peer.log";

std::string Plain(const json::SecureString& text) { return std::string(text.begin(), text.end()); }

std::string PortFileIn(const std::string& folder) { return folder + "/" + std::string(kPortFileName); }

// Throws when WaitFor gives up, and with the peer's log when the process ended without a port
// file; otherwise returns the file's text.
std::string WaitForPortFile(const std::string& folder, PeerProcess& process, const std::string& log) {
  std::string path = PortFileIn(folder);
  if (!WaitFor([&] { return FileExists(path) || !process.Running(); })) {
    throw std::runtime_error("the service stand-in wrote no port file");
  }
  if (!FileExists(path)) throw std::runtime_error("the service stand-in ended: " + ReadFile(log));
  return ReadFile(path);
}

}  // namespace

NetService::NetService(std::optional<uid_t> runAs)
    : peerDir_(dir_.path()), env_(std::string(kServiceFolderVariable), dir_.path()) {
  std::string binary = PALVINE_NETSERVICE_BINARY;
  std::vector<std::string> argv;
  if (runAs) {
    // The other user needs to reach its folder and its own copy of the binary.
    peerDir_ = dir_ / "peer";
    // 0711 lets the other user pass through dir_ without listing it, and the 0700 subfolder it
    // owns is where it writes.
    chmod(dir_.path().c_str(), 0711);
    mkdir(peerDir_.c_str(), 0700);
    if (chown(peerDir_.c_str(), *runAs, *runAs) != 0) throw std::runtime_error("chown needs root");
    std::string copy = peerDir_ + "/palvine-netservice";
    WriteFile(copy, ReadFile(binary), 0755);
    if (chown(copy.c_str(), *runAs, *runAs) != 0) throw std::runtime_error("chown needs root");
    binary = copy;
    // setpriv switches user and group to runAs and drops supplementary groups before running the
    // binary.
    argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(*runAs), "--regid=" + std::to_string(*runAs),
            "--clear-groups"};
  }
  argv.insert(argv.end(), {binary, "-dir", peerDir_, "-scenario", peerDir_ + "/" + kScenarioFile, "-journal",
                           peerDir_ + "/" + kJournalFile});
  std::string log = dir_ / kPeerLog;
  process_.Start(argv, log);
  std::string port = WaitForPortFile(peerDir_, process_, log);
  // stoi stops at the first non-digit, so "40123\n" gives 40123; text with no leading number
  // throws.
  port_ = static_cast<uint16_t>(std::stoi(port));
  if (runAs) WriteFile(PortFile(), port, 0644);
}

NetService::~NetService() { process_.Stop(); }

std::string NetService::PortFile() const { return PortFileIn(dir_.path()); }

void NetService::SetScenario(std::string_view json) const {
  std::string path = peerDir_ + "/" + kScenarioFile;
  std::string temp = path + ".new";
  WriteFile(temp, json, 0644);
  if (rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write the scenario");
}

std::vector<ServiceRequest> NetService::Journal() const {
  std::vector<ServiceRequest> requests;
  std::string text = ReadFile(peerDir_ + "/" + kJournalFile);
  size_t end = text.rfind('\n');
  // "a\nb" is cut to "a\n"; text with no newline yields no requests.
  text.resize(end == std::string::npos ? 0 : end + 1);  // leaves out a line still being written
  for (const auto& line : SplitLines(text)) {
    json::Json entry;
    std::string error;
    // One unparsable line stops the whole read with an exception rather than being skipped.
    if (!json::Parse(line, entry, error) || !entry.is_object()) throw std::runtime_error("bad journal line");
    ServiceRequest request;
    request.method = Plain(entry.value("method", json::SecureString()));
    request.raw = Plain(entry.value("raw", json::SecureString()));
    if (entry.contains("params") && entry["params"].is_array()) {
      for (const auto& p : entry["params"]) request.params.push_back(Plain(p.get_ref<const json::SecureString&>()));
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

RawRpcPeer::RawRpcPeer(std::string_view mode) : env_(std::string(kServiceFolderVariable), dir_.path()) {
  std::string log = dir_ / kPeerLog;
  process_.Start({"/usr/bin/python3", PALVINE_RAW_RPC_PEER, "--dir", dir_.path(), "--mode", std::string(mode),
                  "--record", dir_ / "recorded.bin"},
                 log);
  WaitForPortFile(dir_.path(), process_, log);
}

RawRpcPeer::~RawRpcPeer() { process_.Stop(); }

std::string RawRpcPeer::Recorded() const { return ReadFile(dir_ / "recorded.bin"); }

}  // namespace palvine::test
