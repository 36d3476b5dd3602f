// The https module is found beside the program, refused when it is not this game's, and a request
// without it fails with the reason instead of reaching the network or crashing.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "online/clients/http.hpp"
#include "online/clients/worker.hpp"

namespace ludo::test {
namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() { return fs::weakly_canonical("/proc/self/exe").parent_path(); }

// A shared object every process has, found by asking the loader where `puts` lives.
fs::path SomeOtherSharedObject() {
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&puts), &info), 0);
    return info.dli_fname;
}

TEST(HttpsModule, LoadsOnlyTheGamesOwnModule) {
    const fs::path tmp = fs::temp_directory_path() / ("ludo-https-test-" + std::to_string(getpid()));
    fs::create_directories(tmp);
    const fs::path text = tmp / "ludo-https.so";
    std::ofstream(text) << "not a shared object";
    const fs::path missing = tmp / "nothing-here.so";

    struct Case {
        const char* what;
        std::vector<fs::path> candidates;
        bool loads;
        std::string errorMentions;
    };
    const Case cases[] = {
        {"missing", {missing}, false, missing.string() + " is missing"},
        {"not a shared object", {text}, false, text.string()},
        {"another library", {SomeOtherSharedObject()}, false, "is not this game's https module"},
        {"the game's own", {ProgramFolder() / "ludo-https.so"}, true, ""},
        {"the first that loads", {missing, text, ProgramFolder() / "ludo-https.so"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const clients::HttpsModule m = clients::HttpsModule::Load(c.candidates);
        EXPECT_EQ(m.perform != nullptr, c.loads) << m.error;
        if (c.loads) {
            EXPECT_EQ(m.error, "");
        } else {
            EXPECT_NE(m.error.find("the https module could not be loaded"), std::string::npos) << m.error;
            EXPECT_NE(m.error.find(c.errorMentions), std::string::npos) << m.error;
        }
    }
    fs::remove_all(tmp);
}

TEST(HttpsModule, TheProgramsOwnIsFoundAndARequestGoesThroughIt) {
    const clients::HttpsModule& m = clients::HttpsModule::Installed();
    ASSERT_NE(m.perform, nullptr) << m.error;
    // A closed port: the answer is the network's error, from the module, not a missing module.
    clients::Worker worker;
    clients::HttpRequest request;
    std::string why;
    request.url = *clients::Url::Parse("http://127.0.0.1:1/config", &why);
    request.connectTimeoutSeconds = 1;
    const clients::HttpAnswer answer = clients::Perform(request, worker);
    EXPECT_FALSE(answer.Ok());
    EXPECT_EQ(answer.status, 0);
    EXPECT_FALSE(answer.error.empty());
    EXPECT_EQ(answer.error.find("https module"), std::string::npos) << answer.error;
}

}  // namespace
}  // namespace ludo::test
