#pragma once
// A temporary private data folder with a backend folder in it, a main-thread queue, and a way to
// run frames until the clients' completions have arrived.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "fresh_folder.hpp"
#include "engine/devices.hpp"
#include "online/clients/online_clients.hpp"

namespace ludo::test {

class TempFolder {
public:
    TempFolder() : path_(FreshFolder("clients")) {}
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class ClientsTest : public ::testing::Test {
protected:
    ClientsTest() {
        settings = ServicesSettings::Defaults(home.path() / "data");
        std::filesystem::create_directories(settings.backendFolder);
        context.mainThread = &mainThread;
    }

    // Drains the main-thread queue, as frames do, until `done` holds or five seconds pass.
    bool RunUntil(const std::function<bool()>& done, double seconds = 5) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            mainThread.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Drains for a while, for checks that nothing (more) arrives.
    void RunFor(double seconds) {
        RunUntil([] { return false; }, seconds);
    }

    // The database's root, read once.
    std::pair<TaskResult, DataSnapshot> Read(IDatabaseClient& db) {
        std::optional<std::pair<TaskResult, DataSnapshot>> out;
        db.ReadRootOnce([&](TaskResult r, DataSnapshot s) { out.emplace(r, s); });
        EXPECT_TRUE(RunUntil([&] { return out.has_value(); }));
        return out.value_or(std::make_pair(TaskResult::Fail("no answer"), DataSnapshot{}));
    }

    void WriteBackend(const std::string& name, const std::string& text) { WriteText(settings.backendFolder / name, text); }

    TempFolder home;
    ServicesSettings settings;
    engine::MainThreadQueue mainThread;
    ClientContext context;
};

}  // namespace ludo::test
