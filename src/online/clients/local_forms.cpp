// The local forms: a backend folder instead of the network.
#include <nlohmann/json.hpp>

#include "engine/devices.hpp"
#include "engine/json.hpp"
#include "engine/log.hpp"
#include "engine/safe_file.hpp"
#include "online/clients/config_values.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/local_files.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

namespace {

constexpr const char* kRemoteConfigFile = "remote_config.json";
constexpr const char* kDatabaseFile = "database.json";

// Serves the configuration from one file in the backend folder. The file is read and parsed on
// worker_, and only the outcome goes to the main thread, where FetchEnded records it.
class LocalRemoteConfig : public ConfigValues {
public:
    LocalRemoteConfig(const ServicesSettings& s, const ClientContext& c)
        : file_(s.backendFolder / kRemoteConfigFile), maxBytes_(s.maxBodyBytes), poster_(c.mainThread) {}
    // Queued tasks reach file_, maxBytes_ and poster_ through `this`, so the worker has to stop
    // before these members are destroyed.
    ~LocalRemoteConfig() override { worker_.Stop(); }

    void FetchAsync(std::chrono::seconds cacheExpiration, std::function<void(TaskResult)> done) override {
        // When ReusedLastFetch answers true the call ends here: no file is read, and `done` is
        // left to it.
        if (ReusedLastFetch(cacheExpiration, poster_, done)) return;
        worker_.Run([this, done = std::move(done)]() mutable {
            std::string body, why;
            const FileRead read = ReadLimited(file_, maxBytes_, body, why);
            std::optional<std::map<std::string, ConfigValue>> values;
            // A missing file counts as a successful fetch of no values: an empty map, as opposed
            // to the empty optional that marks a failure.
            if (read == FileRead::Missing) values.emplace();
            if (read == FileRead::Ok) {
                values = ParseFlat(body, &why);
                // ParseFlat's reason does not have to name the file: the path is put in front
                // here, for both the log line and the caller.
                if (!values) why = file_.string() + " is " + why;
            }
            const bool ok = read == FileRead::Missing || values.has_value();
            if (!ok) engine::Log("Remote configuration not read: " + engine::Quoted(why));
            poster_.Post([this, ok, why, values = std::move(values), done = std::move(done)]() mutable {
                // FetchEnded runs before `done`, so a callback that looks at the configuration
                // finds this fetch already recorded. On failure `values` is an empty optional.
                FetchEnded(ok ? LastFetchStatus::Success : LastFetchStatus::Failure, FetchFailureReason::Error,
                           std::move(values));
                done(ok ? TaskResult::Done() : TaskResult::Fail(why));
            });
        });
    }

private:
    std::filesystem::path file_;
    std::size_t maxBytes_;
    MainThreadPoster poster_;
    Worker worker_;
};

// Keeps the whole database as one JSON text in one file: a read hands over all of it and a write
// replaces all of it, both on worker_ with the answer posted through poster_.
class LocalDatabase : public IDatabaseClient {
public:
    LocalDatabase(const ServicesSettings& s, const ClientContext& c)
        : file_(s.backendFolder / kDatabaseFile), maxBytes_(s.maxBodyBytes), poster_(c.mainThread) {}
    ~LocalDatabase() override { worker_.Stop(); }

    void ReadRootOnce(std::function<void(TaskResult, DataSnapshot)> done) override {
        worker_.Run([this, done = std::move(done)]() mutable {
            std::string body, why;
            DataSnapshot snapshot;
            TaskResult result;
            switch (ReadLimited(file_, maxBytes_, body, why)) {
                case FileRead::Missing:
                    // No file is not a failure: the caller gets the text null, the same as from a
                    // file that holds just null.
                    snapshot.rawJson = "null";
                    break;
                case FileRead::Failed:
                    result = TaskResult::Fail(why);
                    break;
                case FileRead::Ok:
                    if (const auto j = engine::ParseJson(body, &why)) {
                        // A file holding null parses but counts as not existing, while {} or []
                        // counts as existing.
                        snapshot.exists = !j->is_null();
                        // The text goes on exactly as stored rather than dumped again from the
                        // parsed value, which holds its own copy and is not affected by the move.
                        snapshot.rawJson = std::move(body);
                    } else {
                        result = TaskResult::Fail(file_.string() + " is not JSON: " + why);
                    }
                    break;
            }
            if (result.IsFaulted()) {
                engine::Log("Database not read: " + engine::Quoted(result.error));
                // A failed read hands over a default snapshot, so `done` cannot take part of a
                // result for data.
                snapshot = {};
            }
            poster_.Post([result = std::move(result), snapshot = std::move(snapshot), done = std::move(done)] {
                done(result, snapshot);
            });
        });
    }

    void WriteRootRawJson(std::string rawJson, std::function<void(TaskResult)> done) override {
        worker_.Run([this, rawJson = std::move(rawJson), done = std::move(done)]() mutable {
            TaskResult result;
            try {
                // The text is checked before the disk is touched, so a rejected write leaves the
                // existing file as it was. The exception ends in the handler below, and `done`
                // gets "not JSON: a syntax error".
                if (!nlohmann::json::accept(rawJson)) throw std::invalid_argument("a syntax error");
                std::error_code ec;
                // The first write may come before the folder exists. This overload reports through
                // ec instead of throwing; if there is still no folder, it is the write below that
                // fails.
                std::filesystem::create_directories(file_.parent_path(), ec);
                std::string error;
                if (!engine::WriteFileAtomically(file_, rawJson, &error, engine::SafeFileWriter::kPrivate))
                    result = TaskResult::Fail(error);
            } catch (const std::exception& e) {
                result = TaskResult::Fail(std::string("not JSON: ") + e.what());
            }
            poster_.Post([result = std::move(result), done = std::move(done)] { done(result); });
        });
    }

    std::string Address() const override { return file_.string(); }

private:
    std::filesystem::path file_;
    std::size_t maxBytes_;
    MainThreadPoster poster_;
    Worker worker_;
};

// No push messages arrive in the local form.
class LocalMessaging : public IMessagingClient {};

}  // namespace

std::unique_ptr<IRemoteConfigClient> MakeLocalRemoteConfig(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<LocalRemoteConfig>(s, c);
}

std::unique_ptr<IDatabaseClient> MakeLocalDatabase(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<LocalDatabase>(s, c);
}

// Handlers can be subscribed but are not called: SubscriptionsChanged keeps its empty base version
// and nothing here raises the events, so neither settings nor context is needed.
std::unique_ptr<IMessagingClient> MakeLocalMessaging(const ServicesSettings&, const ClientContext&) {
    return std::make_unique<LocalMessaging>();
}

}  // namespace ludo::clients
