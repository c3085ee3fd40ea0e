#pragma once
// Short forms of the C interface calls the end-to-end tests repeat.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/provisioning_service.h"

namespace palvine::test {

// The test service's default endpoint-list answer with `overrides` merged in
// (placeholders such as {base} allowed).
nlohmann::json ConfigAnswer(const nlohmann::json& overrides = nlohmann::json::object());

// Calls a text-returning function, checks the length and frees the block.
std::string TakeText(int64_t (*call)(char**));

// Runs an add on the caller's thread; the progress code it leaves.
int64_t AddProfileNow(const std::string& link);

// Lib_ProfileDelete's document, parsed.
nlohmann::json DeleteProfile(int64_t index);

// The status record (Lib_ProfileAddStatusDetail), parsed.
nlohmann::json StatusRecord();

// Lib_ProfileList, parsed.
nlohmann::json ProfileListDocument();

// The provisioning events posted in journal entries [from, end), each with
// the API-key header it carried.
struct PostedEvent {
  nlohmann::json event;
  std::optional<std::string> apiKey;
  std::string path;
};
std::vector<PostedEvent> PostedEvents(const std::vector<JournalEntry>& journal, size_t from = 0);

}  // namespace palvine::test
