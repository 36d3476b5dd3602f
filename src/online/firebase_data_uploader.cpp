#include "online/firebase_data_uploader.hpp"

#include "engine/log.hpp"
#include "online/clients/database_client.hpp"

namespace ludo {

void FirebaseDataUploader::Start() {
    // The text is taken now, on the main thread, so that a later change of the record does not
    // alter the upload under way.
    rawJsonData = ToJsonText(gamesToBeUploaded);
    FirebaseRealtimeDatabase();
}

void FirebaseDataUploader::FirebaseRealtimeDatabase() {
    if (!prerequisites) {
        dependencyStatus = DependencyStatus::UnavailableOther;
        engine::Log(std::string("Could not resolve all Firebase dependencies: ") + DependencyStatusName(dependencyStatus));
        Finish(Outcome::Failed);
        return;
    }
    prerequisites->CheckAndFixDependenciesAsync([this](DependencyStatus status) {
        dependencyStatus = status;
        if (status == DependencyStatus::Available) {
            InitializeFirebase();
        } else {
            engine::Log(std::string("Could not resolve all Firebase dependencies: ") + DependencyStatusName(status));
            const std::string problem = prerequisites->Problem();
            if (!problem.empty()) engine::Log(problem);
            Finish(Outcome::Failed);
        }
    });
}

void FirebaseDataUploader::InitializeFirebase() {
    // The database the settings name: the local backend's database.json unless a database address
    // is configured.
    if (database) engine::Log("Uploading the promoted games to " + database->Address());
    UploadData();
}

void FirebaseDataUploader::UploadData() {
    if (!database) {
        engine::Log("Error updating data");
        Finish(Outcome::Failed);
        return;
    }
    database->WriteRootRawJson(rawJsonData, [this](TaskResult result) {
        // A write that ended cancelled did not write: it is a failure like any other.
        if (result.IsCompleted()) {
            engine::Log("Success updating data");
            Finish(Outcome::Uploaded);
        } else {
            engine::Log("Error updating data");
            if (!result.error.empty()) engine::Log(result.error);
            else if (result.IsCanceled()) engine::Log("The write was cancelled");
            Finish(Outcome::Failed);
        }
    });
}

void FirebaseDataUploader::Finish(Outcome outcome) {
    outcome_ = outcome;
    if (onFinished) onFinished(outcome);
}

}  // namespace ludo
