/*
 * Wraps the engine's C calls that hand back malloc'd text: each takes the block, frees it and
 * returns a string or parsed JSON. PostedEvents turns the service journal into one record per
 * posted event.
 */
#include "tests/support/engine_calls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "lib/palvine.h"

namespace palvine::test {

nlohmann::json ConfigAnswer(const nlohmann::json& overrides) {
  nlohmann::json config = {{"config_endpoint", "{base}/config"},
                           {"est_endpoint", "{base}/est/"},
                           {"passpoint_endpoint", ""},
                           {"wired_endpoint", ""},
                           {"reauth_url", "{base}/reauth"},
                           {"token_endpoint", "{base}/token"},
                           {"userinfo_endpoint", "{base}/userinfo"},
                           {"events_endpoint", "{base}/events"},
                           {"wireless_endpoint", "{base}/wireless"},
                           {"self_service_endpoint", "{base}/selfservice"}};
  // update replaces top-level keys only, so {"est_endpoint": ""} blanks that one entry and keeps
  // the rest.
  config.update(overrides);
  return {{"json", config}};
}

std::string TakeText(int64_t (*call)(char**)) {
  char* text = nullptr;
  int64_t n = call(&text);
  EXPECT_NE(text, nullptr);
  if (text == nullptr) return {};
  // The returned length must match the text up to its first NUL, so an embedded NUL or a wrong
  // count fails the test.
  EXPECT_EQ(static_cast<size_t>(n), std::strlen(text));
  std::string copy(text, static_cast<size_t>(n));
  std::free(text);
  return copy;
}

int64_t AddProfileNow(const std::string& link) {
  char* text = nullptr;
  Lib_ProfileAdd(link.c_str(), &text);
  std::free(text);
  // Lib_ProfileAdd's text is dropped; the result is the progress code read after the call returns.
  return Lib_ProfileAddStatusPercent();
}

nlohmann::json DeleteProfile(int64_t index) {
  char* text = nullptr;
  int64_t n = Lib_ProfileDelete(index, &text);
  std::string copy(text, static_cast<size_t>(n));
  std::free(text);
  return nlohmann::json::parse(copy);
}

nlohmann::json StatusRecord() { return nlohmann::json::parse(TakeText(Lib_ProfileAddStatusDetail)); }

nlohmann::json ProfileListDocument() { return nlohmann::json::parse(TakeText(Lib_ProfileList)); }

std::vector<PostedEvent> PostedEvents(const std::vector<JournalEntry>& journal, size_t from) {
  std::vector<PostedEvent> events;
  for (size_t i = from; i < journal.size(); ++i) {
    const JournalEntry& entry = journal[i];
    if (entry.route != "events") continue;
    // Parsed without exceptions: bad JSON gives a discarded value, which fails is_object and is
    // reported below.
    nlohmann::json body = nlohmann::json::parse(entry.body, nullptr, false);
    if (!body.is_object() || !body["events"].is_array()) {
      ADD_FAILURE() << "event post without events: " << entry.body;
      continue;
    }
    // One posted body can yield several events, each tagged with that request's API-key header and
    // path.
    for (const auto& event : body["events"]) events.push_back({event, entry.Header("X-Tindrasol-Api-Key"), entry.path});
  }
  return events;
}

}  // namespace palvine::test
