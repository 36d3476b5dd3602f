// The Redis client of the game server's room directory, on hiredis's blocking interface.
#include "server/redis.hpp"

#include <hiredis/hiredis.h>

#include <cstdlib>
#include <cstring>

namespace ludo::server {

namespace {

// Sends commands to Redis over pooled blocking connections and turns hiredis replies into values
// the caller owns. Command, Script and Scripts end in Pipeline, which takes a connection, writes
// the whole batch, reads one reply a command and gives the connection back if nothing failed on
// the way. The mutex guards the idle pool and the list of script hashes but is not held during
// network calls, so a thread waiting on Redis does not block the others. This limit caps the
// connections kept idle, not those in use.
constexpr std::size_t kMostIdle = 32;

// Copies the whole reply, arrays by recursion, so the caller may free `r` straight afterwards. A
// type without a case of its own comes out as Nil.
RedisReply FromHiredis(const redisReply* r) {
    RedisReply out;
    if (!r) return RedisReply::Failed("no reply");
    switch (r->type) {
        case REDIS_REPLY_INTEGER:
            out.kind = RedisReply::Kind::Integer;
            out.integer = r->integer;
            break;
        case REDIS_REPLY_STRING:
            out.kind = RedisReply::Kind::Text;
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_STATUS:
            out.kind = RedisReply::Kind::Status;
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_ERROR:
            out.kind = RedisReply::Kind::Error;
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_ARRAY:
            out.kind = RedisReply::Kind::Array;
            out.items.reserve(r->elements);
            for (std::size_t i = 0; i < r->elements; ++i) out.items.push_back(FromHiredis(r->element[i]));
            break;
        default:
            out.kind = RedisReply::Kind::Nil;
    }
    return out;
}

}  // namespace

std::optional<RedisAddress> ParseRedisUrl(const std::string& url, std::string& why) {
    const std::string scheme = "redis://";
    if (url.rfind(scheme, 0) != 0 || url.size() > 300) {
        why = "--redis \"" + url.substr(0, 80) + "\" is not redis://HOST:PORT";
        return std::nullopt;
    }
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.find_first_of("@/?#") != std::string::npos) {
        why = "--redis takes only redis://HOST:PORT (a password comes from LUDO_REDIS_PASSWORD)";
        return std::nullopt;
    }
    RedisAddress a;
    std::string port;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos) {
            why = "--redis \"" + url.substr(0, 80) + "\": an IPv6 address without its closing bracket";
            return std::nullopt;
        }
        a.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') {
                why = "--redis \"" + url.substr(0, 80) + "\" is not redis://HOST:PORT";
                return std::nullopt;
            }
            port = rest.substr(close + 2);
        }
    } else {
        // Without a colon `colon` is npos, and substr(0, npos) takes the whole rest as the host.
        const auto colon = rest.rfind(':');
        a.host = rest.substr(0, colon);
        if (colon != std::string::npos) port = rest.substr(colon + 1);
    }
    if (a.host.empty()) {
        why = "--redis \"" + url.substr(0, 80) + "\" names no host";
        return std::nullopt;
    }
    if (!port.empty()) {
        // The length and digit checks must stay ahead of std::stoi, which throws on text that is
        // no number or is too large; after them it sees 99999 at most.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) < 1 ||
            std::stoi(port) > 65535) {
            why = "--redis \"" + url.substr(0, 80) + "\": the port is not a number from 1 to 65535";
            return std::nullopt;
        }
        a.port = std::stoi(port);
    }
    return a;
}

// Owns the hiredis context, so dropping a Connection on an error path closes its socket.
struct Redis::Connection {
    redisContext* context = nullptr;
    ~Connection() {
        if (context) redisFree(context);
    }
};

Redis::Redis(RedisAddress address, double timeoutSeconds) : address_(std::move(address)), timeout_(timeoutSeconds) {}
Redis::~Redis() = default;

// Reuses the connection given back last, or makes a new one after the lock is released, so that a
// slow connect does not hold up the other threads.
std::unique_ptr<Redis::Connection> Redis::Take(std::string& why) {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
    }
    timeval tv{};
    // Splits seconds for timeval: 2.5 becomes 2 seconds and 500000 microseconds.
    tv.tv_sec = static_cast<long>(timeout_);
    tv.tv_usec = static_cast<long>((timeout_ - static_cast<double>(tv.tv_sec)) * 1e6);
    auto c = std::make_unique<Connection>();
    c->context = redisConnectWithTimeout(address_.host.c_str(), address_.port, tv);
    if (!c->context || c->context->err) {
        why = "Redis at " + address_.host + ":" + std::to_string(address_.port) + " cannot be reached (" +
              (c->context ? c->context->errstr : "out of memory") + ")";
        return nullptr;
    }
    // The timeout given at connect covers the connect alone; this one bounds the later reads and
    // writes.
    redisSetTimeout(c->context, tv);
    if (const char* password = std::getenv("LUDO_REDIS_PASSWORD"); password && *password) {
        // Sent as counted arguments, so spaces or percent signs in the password are not
        // interpreted. Pooled connections have been through this already.
        const char* argv[] = {"AUTH", password};
        const std::size_t lens[] = {4, std::strlen(password)};
        auto* r = static_cast<redisReply*>(redisCommandArgv(c->context, 2, argv, lens));
        const bool ok = r && r->type != REDIS_REPLY_ERROR;
        if (r) freeReplyObject(r);
        if (!ok) {
            why = "Redis at " + address_.host + ":" + std::to_string(address_.port) + " refused LUDO_REDIS_PASSWORD";
            return nullptr;
        }
    }
    return c;
}

void Redis::Give(std::unique_ptr<Connection> c) {
    if (!c || c->context->err) return;  // a failed connection is not used again
    std::lock_guard lock(mutex_);
    // Over the limit the connection is not stored, and its destructor closes it.
    if (idle_.size() < kMostIdle) idle_.push_back(std::move(c));
}

RedisReply Redis::Command(const std::vector<std::string>& args) {
    auto replies = Pipeline({args});
    return std::move(replies.front());
}

// Answers exactly one reply a command, in order, which Command and Scripts rely on. If the third
// of five replies is lost, the first two stand and the last three become Failed; Redis may still
// have carried those commands out.
std::vector<RedisReply> Redis::Pipeline(const std::vector<std::vector<std::string>>& commands) {
    std::vector<RedisReply> out;
    std::string why;
    auto c = Take(why);
    if (!c) {
        out.assign(commands.size(), RedisReply::Failed(why));
        return out;
    }
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (const auto& args : commands) {
        argv.clear();
        lens.clear();
        for (const auto& a : args) {
            // Pointers into the caller's strings: hiredis copies the formatted command into its
            // own buffer before the vectors are reused.
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        redisAppendCommandArgv(c->context, static_cast<int>(argv.size()), argv.data(), lens.data());
    }
    out.reserve(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        if (c->context->err || redisGetReply(c->context, &raw) != REDIS_OK || !raw) {
            const std::string lost = std::string("the connection to Redis failed (") + c->context->errstr + ")";
            while (out.size() < commands.size()) out.push_back(RedisReply::Failed(lost));
            if (raw) freeReplyObject(raw);
            return out;  // c is dropped: its context has err set
        }
        out.push_back(FromHiredis(static_cast<redisReply*>(raw)));
        freeReplyObject(raw);
    }
    Give(std::move(c));
    return out;
}

// The first lock must end before Command, whose Take locks the same non-recursive mutex. Two
// threads may therefore load one body and list it twice, with the same hash.
std::string Redis::Sha(const std::string& body) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& [b, sha] : shas_)
            if (b == body) return sha;
    }
    RedisReply r = Command({"SCRIPT", "LOAD", body});
    // An empty hash makes Scripts send the script's text with EVAL instead.
    if (r.kind != RedisReply::Kind::Text) return {};
    std::lock_guard lock(mutex_);
    shas_.emplace_back(body, r.text);
    return r.text;
}

RedisReply Redis::Script(const std::string& body, const std::vector<std::string>& keys, const std::vector<std::string>& args) {
    auto replies = Scripts(body, {{keys, args}});
    return std::move(replies.front());
}

std::vector<RedisReply> Redis::Scripts(const std::string& body,
                                       const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>& calls) {
    auto command = [&](const std::string& verb, const std::string& script, std::size_t i) {
        // Redis wants the number of keys ahead of them: two keys and one argument give EVALSHA,
        // hash, 2, key, key, argument.
        std::vector<std::string> c{verb, script, std::to_string(calls[i].first.size())};
        c.insert(c.end(), calls[i].first.begin(), calls[i].first.end());
        c.insert(c.end(), calls[i].second.begin(), calls[i].second.end());
        return c;
    };
    const std::string sha = Sha(body);
    std::vector<std::vector<std::string>> commands;
    for (std::size_t i = 0; i < calls.size(); ++i)
        commands.push_back(sha.empty() ? command("EVAL", body, i) : command("EVALSHA", sha, i));
    // A NOSCRIPT call did not run, so sending it again does not run it twice. It does run after
    // the rest of the batch, so the calls must not depend on their order.
    std::vector<RedisReply> out = Pipeline(commands);
    // A restarted Redis has forgotten its scripts: those calls go again with the script's text.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i].error() && out[i].text.rfind("NOSCRIPT", 0) == 0) out[i] = Command(command("EVAL", body, i));
    return out;
}

}  // namespace ludo::server
