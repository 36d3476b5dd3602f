#pragma once
// The promoted-games uploader, for the people who run the game: when its scene starts it writes
// its record to the realtime database's root, replacing whatever the database held. The
// other-games panel reads exactly this record back. It never belongs in the game's own scene.
#include <functional>
#include <string>

#include "engine/scene.hpp"
#include "online/clients/backend_prerequisites.hpp"
#include "online/zorvik_games.hpp"

namespace ludo {

class IDatabaseClient;

class FirebaseDataUploader : public engine::Component {
public:
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    std::string rawJsonData;          // the text that is uploaded, taken from the record at the start
    ZorvikGames gamesToBeUploaded;    // the record to upload

    // The backend's clients, set by the scene builder; the database is the one its settings name.
    IBackendPrerequisites* prerequisites = nullptr;
    IDatabaseClient* database = nullptr;

    enum class Outcome { Running, Uploaded, Failed };
    Outcome outcome() const { return outcome_; }
    // Called once when the upload has ended, either way (the tool quits then).
    std::function<void(Outcome)> onFinished;

    void Start() override;

protected:
    // Points the upload at the database and uploads.
    virtual void InitializeFirebase();
    // Writes rawJsonData as the whole database.
    void UploadData();

private:
    void FirebaseRealtimeDatabase();
    void Finish(Outcome outcome);

    Outcome outcome_ = Outcome::Running;
};

}  // namespace ludo
