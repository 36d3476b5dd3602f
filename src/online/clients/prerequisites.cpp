// The backend prerequisites: the chosen forms' settings, and the backend folder the local forms use.
#include <unistd.h>

#include <mutex>

#include "engine/log.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/url.hpp"
#include "online/clients/worker.hpp"

namespace ludo {

// The switch has no default, so a compiler can warn when a new status has no name here.
const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "Disabled";
        case DependencyStatus::UnavailableInvalid: return "Invalid";
        case DependencyStatus::UnavailableMissing: return "Missing";
        case DependencyStatus::UnavailablePermission: return "Permission";
        case DependencyStatus::UnavailableUpdateRequired: return "UpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "Updating";
        case DependencyStatus::UnavailableOther: return "Other";
    }
    // Reached only by a value that is none of the enumerators.
    return "Other";
}

}  // namespace ludo

namespace ludo::clients {

namespace {

// Check only looks and Fix only creates; neither changes a member. problem_ is the one member that
// is written after construction, by CheckDependencies on the caller's thread or on the worker, and
// mutex_ guards it.
class Prerequisites : public IBackendPrerequisites {
public:
    Prerequisites(const ServicesSettings& s, const ClientContext& c) : settings_(s), poster_(c.mainThread) {}
    // Tasks on the worker use settings_, mutex_ and problem_, so they must be finished before
    // those are destroyed.
    ~Prerequisites() override { worker_.Stop(); }

    DependencyStatus CheckDependencies() override {
        std::string problem;
        const DependencyStatus status = Check(problem);
        // The lock is taken only after Check, which reads just settings_, so Problem() does not
        // wait for the file system.
        std::lock_guard lock(mutex_);
        // An Available result stores an empty text, which clears the problem of an earlier check.
        problem_ = problem;
        return status;
    }

    std::string Problem() const override {
        // The text is returned as a copy made under the lock, since a check on the worker may
        // replace it at any moment.
        std::lock_guard lock(mutex_);
        return problem_;
    }

    void FixDependenciesAsync(std::function<void(TaskResult)> done) override {
        worker_.Run([this, done = std::move(done)]() mutable {
            const TaskResult result = Fix();
            poster_.Post([result, done = std::move(done)] { done(result); });
        });
    }

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override {
        worker_.Run([this, done = std::move(done)]() mutable {
            (void)Fix();
            // Fix's own result is dropped because this check decides: a folder that could not be
            // made shows up here as a status, with its text in Problem().
            const DependencyStatus status = CheckDependencies();
            poster_.Post([status, done = std::move(done)] { done(status); });
        });
    }

private:
    bool NeedsBackendFolder() const {
        // Pictures need no test of their own: their form follows databaseUrl too.
        return settings_.remoteConfigUrl.empty() || settings_.databaseUrl.empty();
    }

    // Stops at the first problem, so `problem` describes one fault even if there are more. The
    // URLs come first, then the folder from existence to access rights.
    DependencyStatus Check(std::string& problem) const {
        const std::pair<const char*, const std::string*> urls[] = {
            {"--remote-config-url", &settings_.remoteConfigUrl}, {"--database-url", &settings_.databaseUrl},
            {"--analytics-url", &settings_.analyticsUrl},        {"--messages-url", &settings_.messagesUrl},
            {"--ads-url", &settings_.adsUrl},
        };
        for (const auto& [flag, url] : urls) {
            // An empty URL means that the client is not on the web, which is no fault.
            if (url->empty()) continue;
            std::string why;
            if (!Url::Parse(*url, &why)) {
                // The flag goes in front so that the user knows which option to correct, as in
                // "--ads-url: " and the parser's reason.
                problem = std::string(flag) + ": " + why;
                return DependencyStatus::UnavailableInvalid;
            }
        }
        // With both URLs set the folder is not looked at, so a missing one does no harm.
        if (!NeedsBackendFolder()) return DependencyStatus::Available;
        const auto& folder = settings_.backendFolder;
        if (folder.empty()) {
            problem = "no backend folder is set";
            return DependencyStatus::UnavailableInvalid;
        }
        std::error_code ec;
        const auto status = std::filesystem::status(folder, ec);
        // Tested before ec, because a missing path may set ec as well and would then be reported
        // as "not a folder".
        if (status.type() == std::filesystem::file_type::not_found) {
            problem = "the backend folder " + folder.string() + " does not exist";
            return DependencyStatus::UnavailableMissing;
        }
        if (ec || !std::filesystem::is_directory(status)) {
            problem = "the backend folder " + folder.string() + " is not a folder";
            return DependencyStatus::UnavailableInvalid;
        }
        // Files inside are read, created and replaced, so the folder itself needs write and search
        // rights besides read.
        if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
            problem = "the backend folder " + folder.string() + " cannot be read and written";
            return DependencyStatus::UnavailablePermission;
        }
        return DependencyStatus::Available;
    }

    TaskResult Fix() const {
        // An unset folder also counts as done, as there is nothing to create; Check is what
        // reports it as invalid.
        if (!NeedsBackendFolder() || settings_.backendFolder.empty()) return TaskResult::Done();
        std::error_code ec;
        // Whatever already exists is left alone, with its permissions. A plain file at this path
        // passes here too and is reported by Check.
        if (std::filesystem::exists(settings_.backendFolder, ec)) return TaskResult::Done();
        std::filesystem::create_directories(settings_.backendFolder, ec);
        // Private data: for this user only.
        if (!ec) std::filesystem::permissions(settings_.backendFolder, std::filesystem::perms::owner_all, ec);
        // Covers both steps: the permissions are set only if creation succeeded, so ec holds the
        // first error of the two.
        if (ec) {
            engine::Log("Could not make the backend folder " + settings_.backendFolder.string() + ": " + ec.message());
            return TaskResult::Fail(ec.message());
        }
        return TaskResult::Done();
    }

    ServicesSettings settings_;
    mutable std::mutex mutex_;
    std::string problem_;
    MainThreadPoster poster_;
    // Declared last, so it is destroyed first, while the members its tasks use still exist.
    Worker worker_;
};

}  // namespace

std::unique_ptr<IBackendPrerequisites> MakePrerequisites(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<Prerequisites>(s, c);
}

}  // namespace ludo::clients
