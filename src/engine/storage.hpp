#pragma once
// Files the game keeps in its private folder, and where that folder and the preferences live.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The whole content of a regular file, or nothing when it is missing, unreadable or not a file.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Files in the app's private storage folder, by plain file name.
class IStorage {
public:
    virtual ~IStorage() = default;
    virtual bool Exists(const std::string& name) const = 0;
    virtual std::optional<std::string> Read(const std::string& name) const = 0;
    virtual bool Write(const std::string& name, const std::string& data) = 0;  // atomic replace
    virtual std::filesystem::path Folder() const = 0;
    // False when another running copy of the game uses the same folder (and came first): then this
    // copy leaves alone what only one may write, the saved game.
    virtual bool SoleUser() const { return true; }
};

// Files in one folder, written through the safe writer and private to the user. Our temporary files
// left there by a killed run are removed when the storage opens.
class FolderStorage : public IStorage {
public:
    explicit FolderStorage(std::filesystem::path folder);
    bool Exists(const std::string& name) const override;
    std::optional<std::string> Read(const std::string& name) const override;
    bool Write(const std::string& name, const std::string& data) override;
    std::filesystem::path Folder() const override { return folder_; }
    // The first copy to ask holds a lock on "ludo.lock" in the folder for as long as its storage
    // lives; the system lets it go when the copy ends, however it ends. A folder that cannot hold
    // the lock file counts as this copy's own (nothing can be saved there anyway).
    bool SoleUser() const override;
    ~FolderStorage() override;
    FolderStorage(const FolderStorage&) = delete;
    FolderStorage& operator=(const FolderStorage&) = delete;
    static constexpr const char* kLockFileName = "ludo.lock";

    // True for a plain file name of letters, digits, '.', '_' and '-' (no folders, not "." or "..").
    static bool IsSafeName(const std::string& name);

private:
    std::filesystem::path folder_;
    mutable int lockFd_ = -1;
    mutable std::optional<bool> soleUser_;
};

// Where preferences and private data live: $LUDO_HOME/{config,data} when LUDO_HOME is set,
// else $XDG_CONFIG_HOME/ludo and $XDG_DATA_HOME/ludo (with the XDG defaults under the home folder:
// $HOME, or the account's home from the password database when HOME is unset or not absolute;
// never a shared folder). Both are empty when no home folder can be found.
struct AppPaths {
    std::filesystem::path configDir;
    std::filesystem::path dataDir;
    static AppPaths FromEnvironment();
    // The account's home folder from the password database, or empty.
    static std::filesystem::path AccountHome();
};

}  // namespace engine
