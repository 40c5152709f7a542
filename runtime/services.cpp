// The shutdown record (see services.h). Releases run on the program's thread only.
#include "runtime/services.h"

namespace {
std::vector<std::string>* record = nullptr;
}

void service_released(const char* name) {
  if (record != nullptr) record->emplace_back(name);
}

void services_record(std::vector<std::string>* into) { record = into; }
