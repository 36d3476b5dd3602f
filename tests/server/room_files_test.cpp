// What a server keeps on its disk beside the rooms' logs: each finished game's log under a name of
// its own even when a code comes back (and each closed room's own log), and the servers' seed key read only from a private file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/safe_file.hpp"
#include "fresh_folder.hpp"
#include "server/faces.hpp"
#include "server/room_store.hpp"

namespace ludo::server {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RoomFiles, ACodeUsedAgainKeepsTheLogsOfItsEarlierGames) {
    const fs::path data = test::FreshFolder("room_files_logs");
    RoomStore store(data);
    std::string why;
    ASSERT_TRUE(store.Prepare(why)) << why;
    for (const char* game : {"first game", "second game", "third game"}) {
        auto log = store.Create("K7MX2P", why);
        ASSERT_TRUE(log) << why;
        log->Finished(game);
        log.reset();
        store.Archive("K7MX2P");
    }
    EXPECT_EQ(Read(data / "logs" / "K7MX2P.json"), "first game");
    EXPECT_EQ(Read(data / "logs" / "K7MX2P-2.json"), "second game");
    EXPECT_EQ(Read(data / "logs" / "K7MX2P-3.json"), "third game");
    // The rooms' own logs, closed within one second, are each kept too.
    int closed = 0;
    for (const auto& e : fs::directory_iterator(data / "closed")) closed += e.path().extension() == ".sqlite";
    EXPECT_EQ(closed, 3);
}

TEST(RoomFiles, TheSeedKeyIsReadOnlyFromAPrivateFileHoldingOneKey) {
    const fs::path dir = test::FreshFolder("room_files_key");
    const std::string hex(64, 'a');
    auto write = [&](const char* name, const std::string& text, int mode) {
        const fs::path p = dir / name;
        EXPECT_TRUE(engine::WriteFileAtomically(p, text, nullptr, engine::SafeFileWriter::kPrivate));
        ::chmod(p.c_str(), static_cast<mode_t>(mode));
        return p;
    };
    std::string why;
    const fs::path good = write("good.key", hex + "\n", 0600);
    const auto key = ReadSeedKeyFile(good, why);
    ASSERT_TRUE(key) << why;
    EXPECT_EQ((*key)[0], 0xaa);
    ::symlink(good.c_str(), (dir / "link.key").c_str());
    struct Case {
        fs::path file;
        const char* says;
    };
    const Case refused[] = {
        {write("shared.key", hex, 0640), "read by others"},
        {write("short.key", hex.substr(2), 0600), "64 hexadecimal digits"},
        {dir / "link.key", "cannot be opened"},
        {dir / "missing.key", "cannot be opened"},
        {dir, "not a file"},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(ReadSeedKeyFile(c.file, why)) << c.file;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.file << ": " << why;
        EXPECT_EQ(why.find(hex.substr(0, 16)), std::string::npos) << "the key is told: " << why;
    }
}

}  // namespace
}  // namespace ludo::server
