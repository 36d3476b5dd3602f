// The rooms' homes: SQLite on this server's disk, or the room directory and streams in Redis.
#include "server/directory.hpp"

#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "fair/seal.hpp"
#include "online/clients/game_protocol.hpp"
#include "server/secrets.hpp"

namespace ludo::server {

namespace {

// ---- One process: SQLite ------------------------------------------------------------------

class LocalHome final : public RoomHome {
public:
    explicit LocalHome(std::filesystem::path data) : store_(std::move(data)) {}
    bool Prepare(std::string& why) override { return store_.Prepare(why); }
    std::unique_ptr<RoomLog> Create(const std::string& code, std::string& why) override { return store_.Create(code, why); }
    std::vector<RoomStore::Saved> LoadOpen(std::vector<std::string>& problems) override { return store_.LoadOpen(problems); }
    void Archive(const std::string& code) override { store_.Archive(code); }
    std::unique_ptr<FaceSource> Faces(const std::string& code) override {
        return MakeKeptFaces(store_.data() / "seeds", code);
    }

private:
    RoomStore store_;
};

// ---- Several servers: Redis ---------------------------------------------------------------

// KEYS owner, fence, log; ARGV "INSTANCE URL", lease ms, "new" or "take", the value of a lease that
// may be replaced (this server's own, from before it restarted) or "".
// Answers {fence, owner value} when claimed; {0, current owner} when the room has an owner;
// {-1} a new code already used; {-2} no such room to take.
constexpr const char* kClaim = R"lua(
local cur = redis.call('GET', KEYS[1])
if cur and (ARGV[4] == '' or cur ~= ARGV[4]) then return {0, cur} end
local hasLog = redis.call('EXISTS', KEYS[3]) == 1
if ARGV[3] == 'new' then
  if hasLog or redis.call('EXISTS', KEYS[2]) == 1 then return {-1} end
elseif not hasLog then
  return {-2}
end
local f = redis.call('INCR', KEYS[2])
local v = f .. ' ' .. ARGV[1]
if cur then
  redis.call('SET', KEYS[1], v, 'PX', ARGV[2])
elseif not redis.call('SET', KEYS[1], v, 'NX', 'PX', ARGV[2]) then
  return {0, ''}
end
return {f, v}
)lua";

// KEYS owner; ARGV the owner value, lease ms. 1 renewed, 0 the lease is not ours any more.
constexpr const char* kRenew = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  redis.call('PEXPIRE', KEYS[1], ARGV[2])
  return 1
end
return 0
)lua";

// KEYS owner, log; ARGV the owner value, version, fence, url, record.
constexpr const char* kAppend = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then
  return redis.error_reply('FENCED this server no longer holds the lease of the room')
end
if redis.call('XLEN', KEYS[2]) ~= tonumber(ARGV[2]) - 1 then
  return redis.error_reply('GAP the log of the room does not end at the version before')
end
redis.call('XADD', KEYS[2], ARGV[2] .. '-0', 'f', ARGV[3], 's', ARGV[4], 'r', ARGV[5])
return 1
)lua";

// KEYS owner; ARGV the owner value. The room is closed for good: its code is never claimed again.
constexpr const char* kClose = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  redis.call('SET', KEYS[1], 'closed')
  return 1
end
return 0
)lua";

// KEYS owner; ARGV the owner value. The lease is given up at once.
constexpr const char* kRelease = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  redis.call('DEL', KEYS[1])
  return 1
end
return 0
)lua";

std::string Millis(double seconds) { return std::to_string(static_cast<long long>(seconds * 1000)); }

class RedisHome;

class RedisLog final : public RoomLog {
public:
    RedisLog(RedisHome& home, std::string code, std::int64_t fence, std::string owner)
        : home_(home), code_(std::move(code)), fence_(fence), owner_(std::move(owner)) {}
    bool Append(std::int64_t version, const std::string& record) override;
    bool Records(std::vector<std::string>& out, std::string& why) const override;

private:
    bool AppendOnce(std::int64_t version, const std::string& record);
    RedisHome& home_;
    std::string code_;
    std::int64_t fence_;
    std::string owner_;
};

class RedisHome final : public RoomHome {
public:
    RedisHome(const RedisHomeOptions& o) : o_(o), redis_(o.redis), instance_(RandomHex(8)) {}

    bool Prepare(std::string& why) override {
        RedisReply r = redis_.Command({"PING"});
        if (r.error()) {
            why = r.text;
            return false;
        }
        return true;
    }

    std::unique_ptr<RoomLog> Create(const std::string& code, std::string& why) override {
        if (!online::IsRoomCode(code)) {
            why = "not a room code";
            return nullptr;
        }
        return Claim(code, "new", "", why);
    }

    std::vector<RoomStore::Saved> LoadOpen(std::vector<std::string>&) override {
        // A restarted server holds no room: each comes back to whichever server its players reach.
        return {};
    }

    void Archive(const std::string& code) override {
        std::string owner;
        {
            std::lock_guard lock(mutex_);
            auto it = owners_.find(code);
            if (it == owners_.end()) return;
            owner = it->second;
            owners_.erase(it);
        }
        redis_.Script(kClose, {Key(code, "owner")}, {owner});
    }

    Found Locate(const std::string& code) override {
        Found f;
        if (!online::IsRoomCode(code)) return f;
        auto replies = redis_.Pipeline({{"GET", Key(code, "owner")}, {"EXISTS", Key(code, "log")}});
        const RedisReply& owner = replies[0];
        if (owner.error()) {
            f.where = Found::Where::Unreachable;
            return f;
        }
        if (owner.kind == RedisReply::Kind::Text) {
            if (owner.text == "closed") return f;
            std::string url;
            if (!OwnerUrl(owner.text, url)) return f;
            if (url == o_.advertise) {
                // This server's own lease from before it restarted: its room is free to take again.
                f.where = Found::Where::Orphan;
                return f;
            }
            f.where = Found::Where::Elsewhere;
            f.url = url;
            return f;
        }
        if (replies[1].kind == RedisReply::Kind::Integer && replies[1].integer == 1) f.where = Found::Where::Orphan;
        return f;
    }

    std::optional<RoomStore::Saved> TakeOver(const std::string& code, std::string& why) override {
        if (!online::IsRoomCode(code)) {
            why = "not a room code";
            return std::nullopt;
        }
        std::string stale;
        RedisReply cur = redis_.Command({"GET", Key(code, "owner")});
        std::string url;
        if (cur.kind == RedisReply::Kind::Text && OwnerUrl(cur.text, url) && url == o_.advertise &&
            cur.text.find(" " + instance_ + " ") == std::string::npos)
            stale = cur.text;
        auto log = Claim(code, "take", stale, why);
        if (!log) return std::nullopt;
        RoomStore::Saved s;
        s.code = code;
        std::vector<StreamEntry> entries;
        if (!ReadRoomStream(redis_, o_.prefix, code, entries, why)) {
            Forget(code);
            return std::nullopt;
        }
        for (auto& e : entries) s.records.push_back(std::move(e.record));
        s.log = std::move(log);
        return s;
    }

    std::vector<std::string> Renew(const std::vector<std::string>& codes) override {
        std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> calls;
        std::vector<std::string> asked;
        {
            std::lock_guard lock(mutex_);
            for (const auto& code : codes) {
                auto it = owners_.find(code);
                if (it == owners_.end()) continue;
                asked.push_back(code);
                calls.push_back({{Key(code, "owner")}, {it->second, Millis(o_.leaseSeconds)}});
            }
        }
        std::vector<std::string> lost;
        {
            // Rooms whose log could not be written: let go, to be rebuilt from their streams.
            std::lock_guard lock(mutex_);
            for (const auto& code : codes)
                if (failed_.erase(code)) lost.push_back(code);
        }
        if (calls.empty()) return lost;
        auto replies = redis_.Scripts(kRenew, calls);
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < asked.size(); ++i) {
            const RedisReply& r = replies[i];
            std::lock_guard lock(mutex_);
            if (r.kind == RedisReply::Kind::Integer && r.integer == 1) {
                renewed_[asked[i]] = now;
                continue;
            }
            // Refused: another server holds the room, or its lease ran out. Unreachable: the lease
            // is counted lost once it must have run out.
            const bool refused = r.kind == RedisReply::Kind::Integer;
            auto at = renewed_.find(asked[i]);
            const bool expired = at == renewed_.end() ||
                                 std::chrono::duration<double>(now - at->second).count() >= o_.leaseSeconds;
            if (refused || expired) {
                lost.push_back(asked[i]);
                owners_.erase(asked[i]);
                renewed_.erase(asked[i]);
            }
        }
        return lost;
    }
    void Release(const std::string& code) override { Forget(code); }
    // A room whose append failed takes no more moves: its lease is given up (at once when Redis
    // answers, else by running out) and the next renewal counts it lost, so that its players come
    // back and it is rebuilt from its stream, which holds every event that was sent.
    void Failed(const std::string& code) {
        std::string owner;
        {
            std::lock_guard lock(mutex_);
            auto it = owners_.find(code);
            if (it == owners_.end()) return;
            owner = it->second;
            owners_.erase(it);
            renewed_.erase(code);
            failed_.insert(code);
        }
        redis_.Script(kRelease, {Key(code, "owner")}, {owner});
    }
    std::unique_ptr<FaceSource> Faces(const std::string& code) override;
    double RenewEvery() const override { return o_.renewSeconds; }

    Redis& redis() { return redis_; }
    std::string Key(const std::string& code, const char* part) const { return RoomKey(o_.prefix, code, part); }
    const RedisHomeOptions& options() const { return o_; }
    void Forget(const std::string& code) {
        std::lock_guard lock(mutex_);
        owners_.erase(code);
        renewed_.erase(code);
    }

private:
    static bool OwnerUrl(const std::string& value, std::string& url) {
        const auto a = value.find(' ');
        const auto b = a == std::string::npos ? a : value.find(' ', a + 1);
        if (b == std::string::npos) return false;
        url = value.substr(b + 1);
        return true;
    }

    std::unique_ptr<RoomLog> Claim(const std::string& code, const char* mode, const std::string& stale, std::string& why) {
        RedisReply r = redis_.Script(kClaim, {Key(code, "owner"), Key(code, "fence"), Key(code, "log")},
                                     {instance_ + " " + o_.advertise, Millis(o_.leaseSeconds), mode, stale});
        if (r.error()) {
            why = r.text;
            return nullptr;
        }
        if (r.kind != RedisReply::Kind::Array || r.items.empty() || r.items[0].kind != RedisReply::Kind::Integer) {
            why = "Redis answered the claim in a wrong shape";
            return nullptr;
        }
        const long long fence = r.items[0].integer;
        if (fence <= 0) {
            why = fence == -2 ? "no such room" : "the code is in use";
            return nullptr;
        }
        const std::string owner = r.items.size() > 1 ? r.items[1].text : "";
        {
            std::lock_guard lock(mutex_);
            owners_[code] = owner;
            renewed_[code] = std::chrono::steady_clock::now();
        }
        return std::make_unique<RedisLog>(*this, code, fence, owner);
    }

    RedisHomeOptions o_;
    Redis redis_;
    std::string instance_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::string> owners_;  // code: the owner value of our lease
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> renewed_;
    std::unordered_set<std::string> failed_;
};

bool RedisLog::Append(std::int64_t version, const std::string& record) {
    if (AppendOnce(version, record)) return true;
    home_.Failed(code_);
    return false;
}

bool RedisLog::AppendOnce(std::int64_t version, const std::string& record) {
    const auto& o = home_.options();
    const std::string v = std::to_string(version);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.leaseSeconds);
    bool retried = false;
    for (;;) {
        RedisReply r = home_.redis().Script(kAppend, {home_.Key(code_, "owner"), home_.Key(code_, "log")},
                                            {owner_, v, std::to_string(fence_), o.advertise, record});
        if (r.kind == RedisReply::Kind::Integer) return true;
        if (!r.unreachable) {
            // Fenced, or a gap: refused, unless the try before was written and only its answer lost.
            if (!retried || r.text.rfind("GAP", 0) != 0) return false;
            RedisReply got = home_.redis().Command({"XRANGE", home_.Key(code_, "log"), v + "-0", v + "-0"});
            if (got.kind != RedisReply::Kind::Array || got.items.size() != 1 || got.items[0].items.size() != 2) return false;
            const auto& fields = got.items[0].items[1].items;
            for (std::size_t i = 0; i + 1 < fields.size(); i += 2)
                if (fields[i].text == "r") return fields[i + 1].text == record;
            return false;
        }
        // Redis cannot be reached: the room waits for it, up to its lease.
        if (std::chrono::steady_clock::now() >= until) return false;
        retried = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace

bool RedisLog::Records(std::vector<std::string>& out, std::string& why) const {
    std::vector<StreamEntry> entries;
    out.clear();
    if (!ReadRoomStream(home_.redis(), home_.options().prefix, code_, entries, why)) return false;
    for (auto& e : entries) out.push_back(std::move(e.record));
    return true;
}

namespace {
// A room's seed in Redis beside its log, sealed under the cluster's seed key with the seed's own
// key name as its context: set once (never over another), opened by whichever server takes the
// room over, deleted once revealed.
class RedisFaces final : public FaceSource {
public:
    RedisFaces(Redis& redis, std::string key, const fair::Bytes32& sealKey)
        : redis_(redis), key_(std::move(key)), sealKey_(sealKey) {}
    std::optional<fair::Bytes32> NewSeed(std::string& why) override {
        fair::Bytes32 seed{};
        std::string sealed;
        try {
            seed = fair::SystemRandom32();
            sealed = fair::Seal(sealKey_, key_, seed);
        } catch (const std::exception& e) {
            why = e.what();
            return std::nullopt;
        }
        const RedisReply r = redis_.Command({"SET", key_, sealed, "NX"});
        if (r.error() || r.kind != RedisReply::Kind::Status) {
            why = r.error() ? r.text : "the room's seed is kept already";
            return std::nullopt;
        }
        return seed;
    }
    std::optional<fair::Bytes32> KeptSeed(std::string& why) override {
        const RedisReply r = redis_.Command({"GET", key_});
        if (r.kind != RedisReply::Kind::Text) {
            why = r.error() ? r.text : "no seed is kept for the room";
            return std::nullopt;
        }
        std::string sealWhy;
        auto seed = fair::Unseal(sealKey_, key_, r.text, sealWhy);
        if (!seed) why = "the room's kept seed does not open: " + sealWhy;
        return seed;
    }
    void Forget() override { redis_.Command({"DEL", key_}); }

private:
    Redis& redis_;
    std::string key_;
    fair::Bytes32 sealKey_;
};
}  // namespace

std::unique_ptr<FaceSource> RedisHome::Faces(const std::string& code) {
    return std::make_unique<RedisFaces>(redis_, Key(code, "seed"), *o_.seedKey);
}

std::string RoomKey(const std::string& prefix, const std::string& code, const char* part) {
    return prefix + "{" + code + "}:" + part;
}

bool ReadRoomStream(Redis& redis, const std::string& prefix, const std::string& code, std::vector<StreamEntry>& out,
                    std::string& why) {
    const std::string key = RoomKey(prefix, code, "log");
    std::int64_t next = 1;
    for (;;) {
        RedisReply r = redis.Command({"XRANGE", key, std::to_string(next) + "-0", "+", "COUNT", "512"});
        if (r.error()) {
            why = r.text;
            return false;
        }
        if (r.kind != RedisReply::Kind::Array) {
            why = "the room's log is not a stream";
            return false;
        }
        if (r.items.empty()) return true;
        for (const auto& entry : r.items) {
            if (entry.items.size() != 2 || entry.items[0].text != std::to_string(next) + "-0") {
                why = "version " + std::to_string(next) + " is missing from the room's log";
                return false;
            }
            StreamEntry e;
            e.version = next;
            const auto& fields = entry.items[1].items;
            for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
                const std::string& name = fields[i].text;
                const std::string& value = fields[i + 1].text;
                if (name == "f") e.fence = std::atoll(value.c_str());
                else if (name == "s") e.server = value;
                else if (name == "r") e.record = value;
            }
            out.push_back(std::move(e));
            ++next;
        }
    }
}

std::unique_ptr<RoomHome> MakeLocalHome(const std::filesystem::path& data) { return std::make_unique<LocalHome>(data); }

std::unique_ptr<RoomHome> MakeRedisHome(const RedisHomeOptions& options, std::string& why) {
    if (!options.seedKey) {
        why = "the rooms' seeds in Redis need the servers' seed key (--seed-key-file)";
        return nullptr;
    }
    auto home = std::make_unique<RedisHome>(options);
    if (!home->Prepare(why)) return nullptr;
    return home;
}

}  // namespace ludo::server
