// A room's seed: drawn from the system's random source and kept where only the server's user can
// read it, so that a restarted server deals on from where its log stopped.
#include "server/faces.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/safe_file.hpp"
#include "fair/seal.hpp"

namespace ludo::server {

namespace fs = std::filesystem;

namespace {

// Keeps a room's dice seed behind one interface, either in memory or in a file of its own, and
// reads the seed key that several servers share. A new room calls NewSeed, which draws 32 random
// bytes and stores them before handing them back; a restored room calls KeptSeed and must get
// those same bytes. An error comes back as nullopt with the reason in `why`, exceptions of the
// random source included. Once the seed is public the room calls Forget, which deletes the file of
// the file-backed kind.
class MemoryFaces final : public FaceSource {
public:
    std::optional<fair::Bytes32> NewSeed(std::string& why) override {
        try {
            seed_ = fair::SystemRandom32();
        } catch (const std::exception& e) {
            why = e.what();
            return std::nullopt;
        }
        return seed_;
    }
    std::optional<fair::Bytes32> KeptSeed(std::string& why) override {
        // Empty until NewSeed has succeeded on this very object, so a room restored around a fresh
        // one finds nothing here.
        if (!seed_) why = "this room's seed was never kept";
        return seed_;
    }

private:
    std::optional<fair::Bytes32> seed_;
};

class KeptFaces final : public FaceSource {
public:
    KeptFaces(fs::path folder, std::string code) : file_(std::move(folder) / (code + ".seed")) {}

    std::optional<fair::Bytes32> NewSeed(std::string& why) override {
        fair::Bytes32 seed{};
        try {
            seed = fair::SystemRandom32();
        } catch (const std::exception& e) {
            why = e.what();
            return std::nullopt;
        }
        // Written (and synced) before the room commits to it: a server killed after the commitment
        // went out still has the seed it committed to.
        if (!engine::WriteFileAtomically(file_, fair::Hex(seed) + "\n", &why, engine::SafeFileWriter::kPrivate))
            return std::nullopt;
        return seed;
    }

    std::optional<fair::Bytes32> KeptSeed(std::string& why) override {
        // Never through a link, and never more than a seed's line.
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            why = "its seed file " + file_.filename().string() + " cannot be opened: " + std::strerror(errno);
            return std::nullopt;
        }
        // NewSeed writes 65 bytes, 64 hexadecimal digits and a newline. The spare room lets text
        // beyond that reach FromHex rather than be cut off unnoticed.
        char text[80];
        const ssize_t got = ::read(fd, text, sizeof text);
        ::close(fd);
        // A failed read returns -1 and is treated as an empty line.
        std::string_view line(text, got > 0 ? static_cast<size_t>(got) : 0);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        fair::Bytes32 seed{};
        if (!fair::FromHex(line, seed)) {
            why = "its seed file " + file_.filename().string() + " does not hold a seed";
            return std::nullopt;
        }
        return seed;
    }

    void Forget() override {
        // With an error code the removal does not throw, and a file already gone is no error.
        std::error_code ec;
        fs::remove(file_, ec);
    }

private:
    fs::path file_;
};

}  // namespace

std::optional<fair::Bytes32> ReadSeedKeyFile(const fs::path& file, std::string& why) {
    // Messages carry the file's name, cut to 80 characters, and not its folder.
    const std::string name = file.filename().string().substr(0, 80);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        why = "the seed key file " + name + " cannot be opened: " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st{};
    // Asked of the open descriptor, not the path, so the file checked is the file read even if the
    // path is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "the seed key file " + name + " is not a file";
        return std::nullopt;
    }
    // One bit for the group or for others is enough to refuse: 0640 fails, 0600 and 0400 pass.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        ::close(fd);
        why = "the seed key file " + name + " may be read by others (chmod 600 it)";
        return std::nullopt;
    }
    char text[128];
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    std::string parseWhy;
    auto key = fair::ParseSealKey(std::string_view(text, got > 0 ? static_cast<size_t>(got) : 0), parseWhy);
    if (!key) why = "the seed key file " + name + ": " + parseWhy;
    return key;
}

std::unique_ptr<FaceSource> MakeMemoryFaces() { return std::make_unique<MemoryFaces>(); }

std::unique_ptr<FaceSource> MakeKeptFaces(fs::path folder, std::string code) {
    return std::make_unique<KeptFaces>(std::move(folder), std::move(code));
}

}  // namespace ludo::server
