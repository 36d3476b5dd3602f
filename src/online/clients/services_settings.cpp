/*
 * Builds the settings in layers: the defaults, then what services.json gives, then the command
 * line's flags, each layer overwriting only what it names. One table ties a key to its member in
 * both structs, and the file reader, the flag parser and the final merge all walk it. Trouble in
 * the file never stops loading: it is logged, kept in the settings' problems, and the remaining
 * values stand. A separate slot holds the settings of the running process.
 */
#include "online/clients/services_settings.hpp"

#include <nlohmann/json.hpp>

#include "engine/json.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"

namespace ludo {

namespace {

// Member pointers let one loop reach the same setting in whichever ServicesFlags or
// ServicesSettings object is at hand.
struct Key {
    const char* name;  // in services.json; the flag is "--" and the name
    std::optional<std::string> ServicesFlags::*url = nullptr;
    std::string ServicesSettings::*setting = nullptr;
    const char* flag = nullptr;  // the flag's name when it is not the key's
    const char* FlagName() const { return flag ? flag : name; }
};

// A new text setting needs a row here to be read from the file, taken as a flag and merged. The
// last row has two names: "play_server" in services.json but "--server" on the command line.
const Key kUrlKeys[] = {
    {"remote-config-url", &ServicesFlags::remoteConfigUrl, &ServicesSettings::remoteConfigUrl},
    {"database-url", &ServicesFlags::databaseUrl, &ServicesSettings::databaseUrl},
    {"analytics-url", &ServicesFlags::analyticsUrl, &ServicesSettings::analyticsUrl},
    {"messages-url", &ServicesFlags::messagesUrl, &ServicesSettings::messagesUrl},
    {"ads-url", &ServicesFlags::adsUrl, &ServicesSettings::adsUrl},
    {"play_server", &ServicesFlags::playServer, &ServicesSettings::playServer, "server"},
};
// Kept out of the table because its value is a path, resolved against a different folder depending
// on whether it came from the file or a flag.
constexpr const char* kBackendFolderKey = "backend-folder";

// A folder given on the command line is taken from the current folder.
std::filesystem::path AbsoluteFolder(const std::string& value) {
    // With an error code the call reports failure instead of throwing, and the folder then stays
    // as it was typed.
    std::error_code ec;
    auto p = std::filesystem::absolute(value, ec);
    return ec ? std::filesystem::path(value) : p;
}

void Problem(ServicesSettings& s, std::string text) {
    engine::Log(text);
    s.problems.push_back(std::move(text));
}

// An empty config folder or an absent file is normal and records nothing. An unreadable or
// malformed file records one problem and changes no setting, while a bad entry inside a good file
// costs only that entry.
void ReadFile(ServicesSettings& s, const std::filesystem::path& configFolder) {
    if (configFolder.empty()) return;
    const auto file = configFolder / "services.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const auto text = engine::ReadWholeFile(file);
    if (!text) {
        Problem(s, "Could not read " + file.string() + "; the services keep their default settings");
        return;
    }
    auto notJson = [&](const std::string& why) {
        Problem(s, file.string() + " is not JSON (" + why + "); the services keep their default settings");
    };
    std::string why;
    const auto parsed = engine::ParseJson(*text, &why);
    if (!parsed) {
        notJson(why);
        return;
    }
    const nlohmann::json& j = *parsed;
    // Valid JSON can still be a list or a bare number, which has no keys to look up.
    if (!j.is_object()) {
        Problem(s, file.string() + " is not a JSON object; the services keep their default settings");
        return;
    }
    for (const auto& [key, value] : j.items()) {
        if (!value.is_string()) {
            Problem(s, "services.json: \"" + key + "\" needs a text value; ignored");
            continue;
        }
        const std::string v = value.get<std::string>();
        if (key == kBackendFolderKey) {
            // Joined to the config folder, an empty path would make that folder itself the backend
            // folder.
            if (v.empty()) {
                Problem(s, "services.json: \"backend-folder\" is empty; ignored");
                continue;
            }
            const std::filesystem::path p(v);
            // With the config folder /cfg, "data" becomes /cfg/data and "/srv/data" stays as it
            // is.
            s.backendFolder = p.is_absolute() ? p : configFolder / p;
            continue;
        }
        bool known = false;
        for (const Key& k : kUrlKeys)
            if (key == k.name) {
                // An empty text is accepted here, unlike on the command line, and selects the
                // client's local form.
                s.*k.setting = v;
                known = true;
            }
        if (!known) Problem(s, "services.json: unknown key \"" + key + "\"; ignored");
    }
}

}  // namespace

ServicesSettings ServicesSettings::Defaults(const std::filesystem::path& dataFolder) {
    ServicesSettings s;
    s.dataFolder = dataFolder;
    // Without a data folder (no home folder) there is no backend folder either: the check says so.
    if (!dataFolder.empty()) s.backendFolder = dataFolder / "backend";
    return s;
}

bool ServicesFlags::Empty() const {
    if (backendFolder) return false;
    for (const Key& k : kUrlKeys)
        if ((this->*k.url).has_value()) return false;
    return true;
}

// There are three outcomes: false for an argument that is not ours, true with i moved by two, or
// true with `error` set and i left in place. A caller has to look at `error` before going on, and
// since success does not clear it, it should start out empty.
bool TakeServicesFlag(const std::vector<std::string>& args, std::size_t& i, ServicesFlags& flags, std::string& error) {
    if (i >= args.size()) return false;
    const std::string& a = args[i];
    if (a.size() < 3 || a.compare(0, 2, "--") != 0) return false;
    const std::string name = a.substr(2);
    std::optional<std::string>* url = nullptr;
    for (const Key& k : kUrlKeys)
        if (name == k.FlagName()) url = &(flags.*k.url);
    if (!url && name != kBackendFolderKey) return false;
    if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + (name == kBackendFolderKey ? " needs a folder" : " needs a URL");
        return true;
    }
    const std::string& value = args[i + 1];
    if (url)
        *url = value;
    else
        flags.backendFolder = AbsoluteFolder(value);
    i += 2;
    return true;
}

ServicesSettings LoadServicesSettings(const std::filesystem::path& configFolder, const std::filesystem::path& dataFolder,
                                      const ServicesFlags& flags) {
    // The order of these steps is the precedence: moving the flags before the file would let
    // services.json override the command line.
    ServicesSettings s = ServicesSettings::Defaults(dataFolder);
    ReadFile(s, configFolder);
    if (flags.backendFolder) s.backendFolder = *flags.backendFolder;
    for (const Key& k : kUrlKeys)
        if ((flags.*k.url).has_value()) s.*k.setting = *(flags.*k.url);
    return s;
}

ServicesSettings LoadServicesSettings(const engine::AppPaths& paths, const ServicesFlags& flags) {
    return LoadServicesSettings(paths.configDir, paths.dataDir, flags);
}

namespace {
// Being local to the function, the slot is constructed on first use, whatever the order in which
// other static objects are initialised.
std::optional<ServicesSettings>& LaunchSlot() {
    static std::optional<ServicesSettings> settings;
    return settings;
}
}  // namespace

void SetLaunchServicesSettings(std::optional<ServicesSettings> settings) { LaunchSlot() = std::move(settings); }
const std::optional<ServicesSettings>& LaunchServicesSettings() { return LaunchSlot(); }

}  // namespace ludo
