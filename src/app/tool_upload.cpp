// `ludo tool upload-promoted-games FILE.json`: writes a promoted-games record to the realtime
// database's root, replacing all it held, for the other-games panel to read back. Runs headless.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.hpp"
#include "app/flags.hpp"
#include "app/tools.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "online/clients/online_clients.hpp"
#include "online/firebase_data_uploader.hpp"
#include "online/zorvik_games.hpp"

namespace ludo::app {

namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr const char* kTool = "upload-promoted-games";
// An upload that has not ended by then will not: the clients' own time-outs are far shorter.
constexpr double kLongestUpload = 60;  // seconds
constexpr std::uintmax_t kLargestInput = 1 << 20;  // bytes, as much as the database client takes

int Refuse(const std::string& message, int status = 2) {
    std::fprintf(stderr, "ludo tool %s: %s\n", kTool, message.c_str());
    return status;
}

// Shows how the upload ended, and ends a run whose upload takes far too long.
class UploadWatch : public engine::Component {
public:
    FirebaseDataUploader* uploader = nullptr;
    engine::UIText* status = nullptr;
    bool timedOut = false;
    void Update() override {
        using O = FirebaseDataUploader::Outcome;
        // The write takes real time: a script's frames are kept to the display's pace meanwhile, so
        // that its waits are real seconds and it does not run past an upload still under way.
        if (uploader->outcome() == O::Running) std::this_thread::sleep_for(std::chrono::milliseconds(16));
        if (uploader->outcome() == O::Running && scene().Time() > kLongestUpload && !timedOut) {
            timedOut = true;
            engine::Log("Error updating data");
            engine::Log("The upload did not end within " + std::to_string(static_cast<int>(kLongestUpload)) + " s");
            scene().RequestQuit();
        }
        if (status && uploader->outcome() != O::Running)
            status->text = uploader->outcome() == O::Uploaded ? "Success updating data" : "Error updating data";
    }
};

// The database for the screen: a web address as it is, a file by its name and folder's name.
std::string Where(const std::string& address) {
    if (address.rfind("http", 0) == 0) return address;
    const fs::path file(address);
    return file.filename().string() + " in " + file.parent_path().filename().string() + "/";
}

int RunUpload(const Args& args) {
    // Headless always: the upload is a command for a terminal. The service flags go on to the run,
    // which reads the settings from them and from services.json as the game does.
    Args sceneArgs{"--headless"};
    ServicesFlags services;
    Args rest;
    std::string error;
    for (size_t i = 0; i < args.size();) {
        const size_t at = i;
        if (TakeServicesFlag(args, i, services, error)) {
            if (!error.empty()) return Refuse(error);
            sceneArgs.insert(sceneArgs.end(), args.begin() + static_cast<long>(at), args.begin() + static_cast<long>(i));
        } else {
            rest.push_back(args[i++]);
        }
    }
    Flags flags(Flags::Unknown::Plain);
    AddSceneToolOptions(flags, sceneArgs);
    Args files;
    if (!flags.Parse(rest, &files)) return Refuse(flags.Error());
    if (files.size() > 1) return Refuse("takes one FILE.json, not also " + QuotedValue(files[1]));
    if (files.empty() || files[0].empty()) return Refuse("needs the FILE.json of the promoted games to upload");
    const std::string file = files[0];

    // The record is read and checked before anything is written anywhere.
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (!ec && size > kLargestInput) return Refuse(file + " is larger than a promoted-games record can be (1 MiB)", 1);
    const auto text = ec ? std::nullopt : engine::ReadWholeFile(file);
    if (!text) return Refuse("cannot read " + file, 1);
    std::string problem;
    auto games = ParseZorvikGames(*text, &problem);
    if (!games) return Refuse(file + " is not a promoted-games record: " + problem, 1);

    const bool scripted = std::find(sceneArgs.begin(), sceneArgs.end(), "--script") != sceneArgs.end();
    FirebaseDataUploader* uploader = nullptr;
    SceneRun run;
    run.name = kTool;
    run.build = [&](engine::Scene& scene) {
        const ServicesSettings settings = LaunchServicesSettings().value_or(
            LoadServicesSettings(engine::AppPaths::FromEnvironment(), ServicesFlags{}));
        const ClientContext context = ClientContext::ForScene(scene, nullptr);
        auto& obj = scene.CreateObject("FirebaseDataUploader");
        // The clients go with the scene, before the main-thread queue they post to.
        auto& host = obj.AddComponent<OnlineClientsHost>();
        host.clients = std::make_unique<OnlineClients>();
        host.clients->settings = settings;
        host.clients->prerequisites = MakeBackendPrerequisites(settings, context);
        host.clients->database = MakeDatabaseClient(settings, context);
        uploader = &obj.AddComponent<FirebaseDataUploader>();
        uploader->gamesToBeUploaded = std::move(*games);
        uploader->prerequisites = host.clients->prerequisites.get();
        uploader->database = host.clients->database.get();
        // Without a script the run ends with the upload; a script decides for itself.
        engine::Scene* s = &scene;
        if (!scripted) uploader->onFinished = [s](FirebaseDataUploader::Outcome) { s->RequestQuit(); };

        auto& canvas = scene.CreateObject("ToolCanvas");
        canvas.AddComponent<engine::Canvas>();
        auto& line = scene.CreateObject("Status", &canvas);
        line.AddComponent<engine::UIRect>().size = {470, 40};
        auto& label = line.AddComponent<engine::UIText>();
        label.text = "Uploading " + std::to_string(uploader->gamesToBeUploaded.zorvikgames.size()) + " promoted games";
        label.fontSize = 16;
        label.color = engine::Color::FromHex(0xECEFF1FF);
        auto& detail = scene.CreateObject("Detail", &canvas);
        detail.localPosition = {0, -40, 0};
        detail.AddComponent<engine::UIRect>().size = {470, 60};
        auto& detailText = detail.AddComponent<engine::UIText>();
        detailText.text = std::to_string(uploader->gamesToBeUploaded.zorvikgames.size()) + " games, adVersion " +
                          std::to_string(uploader->gamesToBeUploaded.adVersion) + "\nto " + Where(uploader->database->Address());
        detailText.fontSize = 12;
        detailText.color = label.color;
        auto& watch = obj.AddComponent<UploadWatch>();
        watch.uploader = uploader;
        watch.status = &label;
    };
    run.status = [&](engine::Scene&) {
        if (uploader && uploader->outcome() == FirebaseDataUploader::Outcome::Running)
            std::fprintf(stderr, "ludo tool %s: the upload had not ended when the run did\n", kTool);
        return uploader && uploader->outcome() == FirebaseDataUploader::Outcome::Uploaded ? 0 : 1;
    };
    return RunScene(sceneArgs, run);
}

constexpr const char* kHelp =
    "Reads FILE.json, a promoted-games record ({\"adVersion\": N, \"zorvikgames\": [{\"game_icon_url\": ...,\n"
    "\"game_name\": ..., \"game_playstore_url\": ...}, ...]}), refuses it with one line if it is not one, and\n"
    "writes it compactly, keys in that order and any others dropped, as the whole realtime database:\n"
    "the local backend's database.json (backend/ in the data folder, or --backend-folder DIR), or with\n"
    "--database-url URL (or \"database-url\" in services.json) PUT URL/.json. Everything the database held is\n"
    "replaced. Runs headless; exit status 0 only after \"Success updating data\".";

ToolRegistration registration{{kTool, "write a promoted-games record from a file as the whole realtime database",
                               std::string(kTool) + " FILE.json [--database-url URL] [--backend-folder DIR] [--script FILE] [--shots DIR]",
                               RunUpload, kHelp}};

}  // namespace

}  // namespace ludo::app
