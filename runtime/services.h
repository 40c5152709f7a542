// The shutdown record: each runtime service says here when it is released, so that a test can see
// that every service goes once and in the order its dependencies ask for (a service goes before
// those it uses). Nothing is kept unless a test asks.
#pragma once

#include <string>
#include <vector>

// Notes that service `name` was released.
void service_released(const char* name);
// For tests: appends the name of every later release to `into`; null stops it.
void services_record(std::vector<std::string>* into);
