#pragma once
// What both remote configuration forms share: defaults, fetched and active values, typed reads and
// the last fetch's information. Main thread only, except where a method says otherwise.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "online/clients/remote_config_client.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

class ConfigValues : public IRemoteConfigClient {
public:
    void SetDefaults(const ConfigDefaults& defaults) override;
    bool ActivateFetched() override;
    double GetDouble(const std::string& key) const override;
    std::int64_t GetLong(const std::string& key) const override;
    std::string GetString(const std::string& key) const override;
    ConfigInfo Info() const override { return info_; }

    // Reads a fetched body: a flat JSON object of key to boolean, number or string. Nothing (and
    // `why`) for anything else. Safe from any thread.
    static std::optional<std::map<std::string, ConfigValue>> ParseFlat(const std::string& body, std::string* why);

protected:
    // A fetch ended: store its information and, on success, its values (nothing: the last fetch
    // was reused).
    void FetchEnded(LastFetchStatus status, FetchFailureReason reason, std::optional<std::map<std::string, ConfigValue>> values,
                    std::chrono::system_clock::time_point throttledUntil = {});
    // Begins a fetch with this expiry. True when it may reuse the last successful one: it has ended
    // as a success and `done` is posted. False when the fetch is pending and the caller runs it.
    bool ReusedLastFetch(std::chrono::seconds cacheExpiration, const MainThreadPoster& poster,
                         std::function<void(TaskResult)>& done);

private:
    const ConfigValue* Find(const std::string& key, bool active) const;
    template <typename T>
    T Read(const std::string& key) const;

    std::map<std::string, ConfigValue> defaults_;
    std::map<std::string, ConfigValue> active_;
    std::optional<std::map<std::string, ConfigValue>> fetched_;
    ConfigInfo info_;
    std::optional<std::chrono::steady_clock::time_point> lastSuccess_;

    bool FreshEnough(std::chrono::seconds cacheExpiration) const;
};

}  // namespace ludo::clients
