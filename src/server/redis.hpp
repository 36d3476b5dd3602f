#pragma once
// A small client of a Redis server (hiredis underneath), shared by the game server's threads.
//
//   auto address = ParseRedisUrl("redis://127.0.0.1:6379", why);
//   Redis redis(*address);
//   RedisReply r = redis.Command({"GET", "some-key"});   // r.kind: Nil, Integer, Text, ..., Error
//
// Each call takes a connection of its own from a pool (making one when none is free) and gives it
// back after; a connection that failed is thrown away, so that the next call connects again (a
// restarted Redis is reached again by itself). When Redis cannot be reached the reply is an Error
// whose text says why. The password, when Redis asks for one, comes from LUDO_REDIS_PASSWORD in the
// environment and is never logged.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ludo::server {

struct RedisReply {
    enum class Kind { Nil, Integer, Text, Status, Error, Array };
    Kind kind = Kind::Nil;
    long long integer = 0;
    std::string text;  // Text, Status, Error
    std::vector<RedisReply> items;
    bool unreachable = false;  // an Error because Redis could not be reached or the connection failed
    bool error() const { return kind == Kind::Error; }
    static RedisReply Failed(std::string why) {
        RedisReply r;
        r.kind = Kind::Error;
        r.text = std::move(why);
        r.unreachable = true;
        return r;
    }
};

struct RedisAddress {
    std::string host;
    int port = 6379;
};

// "redis://HOST:PORT" (or [v6]:PORT; the port defaults to 6379); nullopt with `why` otherwise.
std::optional<RedisAddress> ParseRedisUrl(const std::string& url, std::string& why);

class Redis {
public:
    explicit Redis(RedisAddress address, double timeoutSeconds = 2);
    ~Redis();
    Redis(const Redis&) = delete;
    Redis& operator=(const Redis&) = delete;

    RedisReply Command(const std::vector<std::string>& args);
    // Several commands written at once and their replies read in order (one round trip).
    std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands);
    // A Lua script by its hash (loaded once), sent whole again when Redis no longer has it.
    RedisReply Script(const std::string& body, const std::vector<std::string>& keys, const std::vector<std::string>& args);
    std::vector<RedisReply> Scripts(const std::string& body,
                                    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>& calls);
    const RedisAddress& address() const { return address_; }

private:
    struct Connection;
    std::unique_ptr<Connection> Take(std::string& why);
    void Give(std::unique_ptr<Connection> c);
    std::string Sha(const std::string& body);

    RedisAddress address_;
    double timeout_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::vector<std::pair<std::string, std::string>> shas_;  // script body, its hash
};

}  // namespace ludo::server
