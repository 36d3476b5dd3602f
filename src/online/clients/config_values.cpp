/*
 * Holds remote configuration in three maps and answers typed reads from them. ParseFlat turns a
 * fetched body into values, FetchEnded parks them in fetched_, and reads do not see them until
 * ActivateFetched moves them to active_. A read tries the active value first and then the default.
 * ReusedLastFetch comes before a fetch and spares it while the last successful one is young
 * enough.
 */
#include "online/clients/config_values.hpp"

#include <charconv>
#include <cmath>
#include "engine/json.hpp"
#include <limits>

namespace ludo::clients {

namespace {

// Integers beyond 2^53 may be rounded here, as a double cannot hold each of them exactly.
std::optional<double> AsDouble(const ConfigValue& v) {
    if (auto b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&v)) return *d;
    const std::string& s = std::get<std::string>(v);
    double out = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // The whole text must be a finite number: "1.5" gives 1.5, while "1.5x" stops short of the end
    // and " 1" fails on the space. from_chars also accepts "inf" and "nan", hence the isfinite
    // test.
    if (ec != std::errc() || p != end || s.empty() || !std::isfinite(out)) return std::nullopt;
    return out;
}

std::optional<std::int64_t> AsLong(const ConfigValue& v) {
    if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto d = std::get_if<double>(&v)) {
        // Whole numbers only, and only those an int64 holds.
        if (!std::isfinite(*d) || std::trunc(*d) != *d || *d < -9.2233720368547758e18 || *d >= 9.2233720368547758e18)
            return std::nullopt;
        // The bounds above are -2^63, which fits, and 2^63, which does not, so this cast cannot
        // overflow. 3.0 gives 3; 3.5 was turned away.
        return static_cast<std::int64_t>(*d);
    }
    const std::string& s = std::get<std::string>(v);
    std::int64_t out = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // Stricter than for a stored double: the text "12.0" stops at the point and is refused, though
    // the number 12.0 converts. Text too large for an int64 comes back as an error in ec.
    if (ec != std::errc() || p != end || s.empty()) return std::nullopt;
    return out;
}

std::string AsString(const ConfigValue& v) {
    if (auto b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        // The shortest text that reads back as the same number.
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *d);
        // A whole double loses its point, so 3.0 reads as "3".
        return ec == std::errc() ? std::string(buf, p) : std::string();
    }
    return std::get<std::string>(v);
}

}  // namespace

// Replaces the whole set: a default from an earlier call that is not given again is gone. Active
// and fetched values stay as they are.
void ConfigValues::SetDefaults(const ConfigDefaults& defaults) {
    defaults_.clear();
    for (const auto& [key, value] : defaults) defaults_[key] = value;
}

// The active set is replaced, not merged, so a key absent from the new fetch falls back to its
// default. The reset is needed because a moved-from optional still holds a value; with it, a
// second call returns false.
bool ConfigValues::ActivateFetched() {
    if (!fetched_) return false;
    active_ = std::move(*fetched_);
    fetched_.reset();
    return true;
}

const ConfigValue* ConfigValues::Find(const std::string& key, bool active) const {
    const auto& from = active ? active_ : defaults_;
    auto it = from.find(key);
    return it == from.end() ? nullptr : &it->second;
}

// With "abc" active and 5 as the default, GetLong finds that "abc" does not convert and returns 5,
// while GetString returns "abc", since every value has a text form.
template <typename T>
T ConfigValues::Read(const std::string& key) const {
    // The active value when it converts, else the default when that does, else zero.
    for (bool active : {true, false}) {
        const ConfigValue* v = Find(key, active);
        if (!v) continue;
        if constexpr (std::is_same_v<T, double>) {
            if (auto d = AsDouble(*v)) return *d;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            if (auto i = AsLong(*v)) return *i;
        } else {
            return AsString(*v);
        }
    }
    return T{};
}

double ConfigValues::GetDouble(const std::string& key) const { return Read<double>(key); }
std::int64_t ConfigValues::GetLong(const std::string& key) const { return Read<std::int64_t>(key); }
std::string ConfigValues::GetString(const std::string& key) const { return Read<std::string>(key); }

std::optional<std::map<std::string, ConfigValue>> ConfigValues::ParseFlat(const std::string& body, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<std::map<std::string, ConfigValue>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::string problem;
    const auto parsed = engine::ParseJson(body, &problem);
    if (!parsed) return fail("not JSON: " + problem);
    const nlohmann::json& j = *parsed;
    // An empty object passes and gives an empty map, which clears the active values once
    // activated.
    if (!j.is_object()) return fail("not a JSON object of settings");
    std::map<std::string, ConfigValue> out;
    for (const auto& [key, value] : j.items()) {
        // An unsigned number above the int64 maximum skips the integer branch and is kept as a
        // double, so 9223372036854775808 is stored as about 9.22e18. A null, array or nested
        // object rejects the whole body.
        if (value.is_boolean())
            out[key] = value.get<bool>();
        else if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<std::uint64_t>() >
                                                      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
            out[key] = value.get<std::int64_t>();
        else if (value.is_number())
            out[key] = value.get<double>();
        else if (value.is_string())
            out[key] = value.get<std::string>();
        else
            return fail("the value of \"" + key + "\" is not a boolean, number or text");
    }
    return out;
}

void ConfigValues::FetchEnded(LastFetchStatus status, FetchFailureReason reason,
                              std::optional<std::map<std::string, ConfigValue>> values,
                              std::chrono::system_clock::time_point throttledUntil) {
    info_.lastFetchStatus = status;
    info_.fetchTime = std::chrono::system_clock::now();
    if (status == LastFetchStatus::Failure) {
        // A later success does not clear the reason or the throttle time, so they describe the
        // last failure and not necessarily the last fetch.
        info_.lastFetchFailureReason = reason;
        if (reason == FetchFailureReason::Throttled) info_.throttledEndTime = throttledUntil;
    }
    if (status == LastFetchStatus::Success) {
        // Nothing given: the last fetch was reused, and nothing new waits for activation.
        if (values) {
            fetched_ = std::move(values);
            // Not moved on by a reuse, so reuses cannot keep old values fresh: with an expiry of
            // 60 s, a fetch at 0 s is reused at 50 s but not at 70 s.
            lastSuccess_ = std::chrono::steady_clock::now();
        }
    }
}

// An expiry of zero or less always asks for a new fetch, as does having had no success yet.
bool ConfigValues::FreshEnough(std::chrono::seconds cacheExpiration) const {
    return cacheExpiration.count() > 0 && lastSuccess_ &&
           std::chrono::steady_clock::now() - *lastSuccess_ < cacheExpiration;
}

bool ConfigValues::ReusedLastFetch(std::chrono::seconds cacheExpiration, const MainThreadPoster& poster,
                                   std::function<void(TaskResult)>& done) {
    if (!FreshEnough(cacheExpiration)) {
        info_.lastFetchStatus = LastFetchStatus::Pending;
        return false;
    }
    // The reason is ignored for a success; no values are passed, so fetched_ and lastSuccess_ stay
    // untouched.
    FetchEnded(LastFetchStatus::Success, FetchFailureReason::Invalid, std::nullopt);
    // done is moved away here, so a caller that gets true must not use it again; after false it is
    // still the caller's to run.
    poster.Post([done = std::move(done)] { done(TaskResult::Done()); });
    return true;
}

}  // namespace ludo::clients
