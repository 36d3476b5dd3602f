#pragma once
// Remote configuration: registered defaults, a fetch of the remote values, activation, typed reads
// of the active values and what is known of the last fetch.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "online/clients/async.hpp"

namespace ludo {

// One setting's value as registered or fetched: a JSON boolean, integer, number or string.
using ConfigValue = std::variant<bool, std::int64_t, double, std::string>;
// Defaults as registered: key to value, in the order they were inserted.
using ConfigDefaults = std::vector<std::pair<std::string, ConfigValue>>;

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;  // Pending also before the first fetch
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;  // meaningful after a failure
    std::chrono::system_clock::time_point throttledEndTime{};  // when throttled: fetch again after this
    std::chrono::system_clock::time_point fetchTime{};          // when the last fetch ended
};

class IRemoteConfigClient {
public:
    virtual ~IRemoteConfigClient() = default;

    // Replaces the registered defaults. A key with no active fetched value reads its default.
    virtual void SetDefaults(const ConfigDefaults& defaults) = 0;

    // Fetches the remote values. With a cache expiry of zero every fetch goes to the source; a longer
    // expiry reuses the last successful fetch while it is younger. The fetched values wait for
    // ActivateFetched. `done` runs once, on the main thread; Info() is up to date by then.
    // Local form: reads remote_config.json in the backend folder (missing file: completed, no values).
    // http form: GET of the remote configuration URL, a flat JSON object (429: throttled).
    virtual void FetchAsync(std::chrono::seconds cacheExpiration, std::function<void(TaskResult)> done) = 0;

    // Makes the last fetched values the active ones (main thread). False when there was nothing
    // fetched since the last activation.
    virtual bool ActivateFetched() = 0;

    // The active value of `key`, else its default, converted: numbers and numeric strings read as
    // numbers, true/false as 1/0, anything as text. A key with neither, or a value that does not
    // convert (text "abc" as a number, 1.5 as an integer), reads 0 or "" (main thread).
    virtual double GetDouble(const std::string& key) const = 0;
    virtual std::int64_t GetLong(const std::string& key) const = 0;
    virtual std::string GetString(const std::string& key) const = 0;

    virtual ConfigInfo Info() const = 0;
};

}  // namespace ludo
