// The record of work done ahead (see ahead.h): one record per thread, set by the thread itself,
// and on the main thread the part of a record already played while its work is done again.
#include "runtime/ahead.h"

#include <new>

#include "runtime/log.h"

namespace {

// What a redo finds played already: `granted` requests, then one refused, and `reported` failures.
struct Played {
  std::size_t granted = 0;
  bool refused = false;
  std::size_t reported = 0;
};

thread_local AheadRecord* recording = nullptr;
thread_local Played* redoing = nullptr;

}  // namespace

void ahead_record_into(AheadRecord* record) { recording = record; }

bool ahead_request(const AllocationRequest& request, bool& granted) {
  if (recording != nullptr) {
    try {
      recording->entries.push_back({false, request, {}, {}});
      granted = true;
    } catch (const std::bad_alloc&) {
      granted = false;
    }
    return true;
  }
  if (redoing == nullptr) return false;
  if (redoing->granted > 0) {
    --redoing->granted;
    granted = true;
    return true;
  }
  if (!redoing->refused) return false;
  redoing->refused = false;
  granted = false;
  return true;
}

bool ahead_failure(std::string_view message, std::string_view detail) {
  if (recording != nullptr) {
    try {
      recording->entries.push_back({true, {}, std::string(message), std::string(detail)});
    } catch (const std::bad_alloc&) {
    }
    return true;
  }
  if (redoing == nullptr || redoing->reported == 0) return false;
  --redoing->reported;
  return true;
}

bool ahead_replay(const AheadRecord& record, const std::function<void()>& redo) {
  Played played;
  for (const AheadRecord::Entry& e : record.entries) {
    if (e.failure) {
      log_failure(e.message, e.detail);
      ++played.reported;
    } else if (memory_may_allocate(e.request.service, e.request.object, e.request.bytes)) {
      ++played.granted;
    } else {
      played.refused = true;
      struct Redoing {
        explicit Redoing(Played* p) { redoing = p; }
        ~Redoing() { redoing = nullptr; }
      } scope(&played);
      redo();
      return false;
    }
  }
  return true;
}
