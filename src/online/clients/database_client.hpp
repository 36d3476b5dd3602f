#pragma once
// The realtime database: its whole root read once, or replaced by raw JSON text.
#include <functional>
#include <string>

#include "online/clients/async.hpp"

namespace ludo {

struct DataSnapshot {
    bool exists = false;     // false for an empty database (JSON null)
    std::string rawJson;     // the root as JSON text ("null" when empty)
};

// Local form: database.json in the backend folder (missing: an empty database). http form: the
// realtime-database REST form, GET <database>/.json and PUT <database>/.json.
class IDatabaseClient {
public:
    virtual ~IDatabaseClient() = default;

    // Reads the whole database. `done` runs once, on the main thread; the snapshot is empty unless
    // the read completed. Text that is not JSON fails the read.
    virtual void ReadRootOnce(std::function<void(TaskResult, DataSnapshot)> done) = 0;

    // Replaces the whole database with `rawJson`, which must be JSON (else it fails without writing).
    // `done` runs once, on the main thread. The local form writes the file atomically.
    virtual void WriteRootRawJson(std::string rawJson, std::function<void(TaskResult)> done) = 0;

    // Where it reads and writes (a file path or a URL), for log lines.
    virtual std::string Address() const = 0;
};

}  // namespace ludo
