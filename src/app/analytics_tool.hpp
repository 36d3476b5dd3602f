#pragma once
// `ludo tool analytics`: what waits in the analytics queue.
#include <string>
#include <vector>

namespace ludo::app {

int RunAnalyticsTool(const std::vector<std::string>& args);
inline constexpr const char* kAnalyticsToolUsage = "analytics   list the queued analytics events and their counts by name";

}  // namespace ludo::app
