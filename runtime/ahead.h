// Work done ahead on a thread of its own for the main thread, whose outcome the main thread takes
// later as if it had done the work at that moment. The allocation hook and the order of the
// failures belong to the main thread: while a thread records, what it asks of the memory service
// is granted and kept, and the failures it reports are kept, in the order they came; the main
// thread asks and reports them when it takes the outcome.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/memory.h"

struct AheadRecord {
  struct Entry {
    bool failure = false;         // a failure reported, else an allocation asked for
    AllocationRequest request{};  // the allocation's
    std::string message;          // the failure's
    std::string detail;
  };
  std::vector<Entry> entries;
};

// Records the calling thread's allocation requests and failures into `record` from now on; null
// stops it. Each thread records into its own.
void ahead_record_into(AheadRecord* record);

// On the main thread, when it takes the work's outcome: asks each recorded request of the memory
// service and reports each recorded failure, in order. True when every request was granted: the
// work's outcome stands. When one is refused the work would have gone another way here, so
// `redo` does it again in its place, and sees the requests and failures played so far answered
// as they were (granted, the last refused) and not asked or reported twice; false then.
bool ahead_replay(const AheadRecord& record, const std::function<void()>& redo);

// For the memory service and the diagnostic channel: true when the calling thread records (or
// redoes played work) and has taken the request, with `granted` its answer, or the failure.
bool ahead_request(const AllocationRequest& request, bool& granted);
bool ahead_failure(std::string_view message, std::string_view detail);
