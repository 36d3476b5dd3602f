#pragma once
// The real game scene with the services' fakes in place of the run's clients, on a storage folder
// of its own inside a temporary root (so that a test can see that nothing was written beside it).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "fresh_folder.hpp"
#include "app/game_scene.hpp"
#include "app/services_scene.hpp"
#include "engine/engine.hpp"
#include "online/ad_manager.hpp"
#include "online/firebase_manager.hpp"
#include "online/service_fakes.hpp"

namespace ludo::test {

namespace fs = std::filesystem;

// One start of the app: its own scene on the shared storage folder.
struct AppRun {
    engine::FolderResources resources{LUDO_SOURCE_DIR};
    engine::HeadlessDevices dev;
    FakePrerequisites prerequisites{dev.mainThread};
    FakeRemoteConfig config{dev.mainThread};
    FakeMessaging messaging;
    FakeAnalytics analytics;
    FakeDatabase database{dev.mainThread};
    FakeDownloader downloader{dev.mainThread};
    FakeCodec codec;
    FakeAdNetwork ads;
    std::unique_ptr<engine::Scene> scene;
    app::GameSceneObjects game;

    AppRun(engine::IStorage* storage, const std::string& sceneName = "Game") {
        dev.resources = &resources;
        dev.storage = storage;
        scene = std::make_unique<engine::Scene>(dev.Get(), sceneName);
        game = app::BuildGameScene(*scene);
        FirebaseManager& f = Firebase();
        f.prerequisites = &prerequisites;
        f.remoteConfig = &config;
        f.messaging = &messaging;
        f.analytics = &analytics;
        f.database = &database;
        f.imageDownloader = &downloader;
        f.imageCodec = &codec;
        f.appVersionText = "1.4";
        game.services.ads->adClient = &ads;
        analytics.updatePanel = f.updatePanel;
    }
    ~AppRun() {
        // The instances are class-wide: none may outlive its scene.
        FirebaseManager::instance = nullptr;
        AdManager::instance = nullptr;
    }
    FirebaseManager& Firebase() { return *game.services.firebase; }
    AdManager& Ads() { return *game.services.ads; }
    // Frame steps until every posted completion (and what it started) has run.
    void Settle(int frames = 10) {
        for (int i = 0; i < frames; ++i) scene->Step(1.0 / 60);
    }
    engine::SceneObject& Obj(const std::string& name) {
        engine::SceneObject* o = scene->Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool Shown(const std::string& name) {
        engine::SceneObject* o = scene->Find(name);
        return o && o->ActiveInHierarchy();
    }
    std::string Tap(const std::string& name) {
        auto* rect = Obj(name).GetComponent<engine::UIRect>();
        return scene->Tap(engine::Scene::CanvasToReference(rect->CentreCanvas()));
    }
};

class ServicesFixture : public ::testing::Test {
protected:
    // A fresh root for every test, so that runs side by side (other presets, other checkouts) never
    // share one.
    static fs::path FreshRoot() {
        fs::path made = FreshFolder("services");
        if (made.empty()) throw std::runtime_error("no temporary folder under " + fs::temp_directory_path().string());
        return made;
    }
    fs::path root = FreshRoot();
    fs::path folder = root / "data";
    engine::LogCapture log;

    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(root); }

    std::unique_ptr<engine::FolderStorage> storage = nullptr;
    engine::FolderStorage& Storage() {
        if (!storage) storage = std::make_unique<engine::FolderStorage>(folder);
        return *storage;
    }
    std::unique_ptr<AppRun> NewRun(const std::string& sceneName = "Game") {
        return std::make_unique<AppRun>(&Storage(), sceneName);
    }
    // Whether the log holds these lines in this order (others may come between).
    ::testing::AssertionResult InOrder(const std::vector<std::string>& lines) const {
        const auto all = log.Lines();
        size_t at = 0;
        for (const auto& line : lines) {
            auto it = std::find(all.begin() + static_cast<long>(at), all.end(), line);
            if (it == all.end()) return ::testing::AssertionFailure() << "missing or out of order: " << line;
            at = static_cast<size_t>(it - all.begin()) + 1;
        }
        return ::testing::AssertionSuccess();
    }
    // Every file beside the storage folder, as paths relative to the temporary root: none, unless
    // something wrote outside the folder.
    std::vector<std::string> FilesOutsideStorage() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_directory()) continue;
            const fs::path rel = fs::relative(e.path(), root);
            if (rel.parent_path() != "data") out.push_back(rel.string());
        }
        return out;
    }
    // The icon files in the storage folder, sorted (other parts of the game keep files there too).
    std::vector<std::string> Icons() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".png") out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace ludo::test
