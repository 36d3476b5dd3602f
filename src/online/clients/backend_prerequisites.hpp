#pragma once
// Whether the backend clients can be used: a check of their settings, and a fix for what can be
// put right (a missing backend folder).
#include <functional>
#include <string>

#include "online/clients/async.hpp"

namespace ludo {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,         // a setting is malformed (a URL that is not http or https, ...)
    UnavailableMissing,         // something the chosen form needs is not there (the backend folder)
    UnavailablePermission,      // it is there but cannot be used (a folder we may not write)
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,           // not checked yet, or something else
};

// A readable word for the status, for log lines: "Available", "Missing", "Invalid", ...
const char* DependencyStatusName(DependencyStatus status);

class IBackendPrerequisites {
public:
    virtual ~IBackendPrerequisites() = default;

    // Checks now, on the calling thread, that the chosen form's settings are complete and well-formed
    // and that what they name is usable. Cheap: no network.
    virtual DependencyStatus CheckDependencies() = 0;
    // What the last check found wrong, for a log line; empty after a usable check.
    virtual std::string Problem() const = 0;

    // Tries to put right what the check finds (creates a missing backend folder). `done` runs once,
    // on the main thread, whatever the outcome; run the check again to see where things stand.
    virtual void FixDependenciesAsync(std::function<void(TaskResult)> done) = 0;

    // The fix and then the check; `done` runs once, on the main thread, with the check's status.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
};

}  // namespace ludo
