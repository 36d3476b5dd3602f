/*
 * Carries one HTTP request from the game to a separately loaded shared module and brings the
 * answer back. Callers build the request with MakeRequest and hand it to Perform, which takes the
 * module's entry point from HttpsModule::Installed, wraps the worker in a small control object and
 * lets the module fill the answer. The loaded module is shared by the whole process, and a failure
 * to load it comes back as the answer's error.
 */
#include "online/clients/http.hpp"

#include <dlfcn.h>

#include <cctype>

#include "online/clients/https_module.hpp"
#include "online/clients/services_settings.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

namespace {

// Debian's CA store.
constexpr const char* kCaBundle = "/etc/ssl/certs/ca-certificates.crt";

}  // namespace

std::string HttpAnswer::Describe() const {
    // The error wins over the status, in keeping with Ok(): an answer with status 200 and an error
    // is described by the error.
    if (!error.empty()) return error;
    return "HTTP " + std::to_string(status);
}

HttpRequest MakeRequest(const ServicesSettings& settings, std::string method, const Url& url, std::string path) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = url;
    r.path = std::move(path);
    // The limits replace the struct's defaults. A caller may still change one before Perform, as
    // the picture download does with `maxBytes`.
    r.maxBytes = settings.maxBodyBytes;
    r.connectTimeoutSeconds = settings.connectTimeoutSeconds;
    r.readTimeoutSeconds = settings.readTimeoutSeconds;
    r.deadlineSeconds = settings.requestDeadlineSeconds;
    r.maxHeaderBytes = settings.maxHeaderBytes;
    r.maxHeaderLines = settings.maxHeaderLines;
    return r;
}

ModuleSymbols LoadModuleSymbols(const std::vector<std::filesystem::path>& candidates, const char* abiSymbol, int abi,
                                const std::vector<const char*>& symbols, const std::string& notOurs) {
    ModuleSymbols out;
    auto note = [&](const std::string& why) { out.error += (out.error.empty() ? "" : "; ") + why; };
    for (const auto& file : candidates) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            note(file.string() + " is missing");
            continue;
        }
        // Loaded once and kept for the life of the process: its threads may still be in it.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror forgets its message once read, so it is called once and the pointer kept.
            const char* why = dlerror();
            note(why ? why : file.string());
            continue;
        }
        using AbiFunction = int();
        auto* abiOf = reinterpret_cast<AbiFunction*>(dlsym(handle, abiSymbol));
        std::vector<void*> addresses;
        for (const char* symbol : symbols)
            if (void* address = dlsym(handle, symbol)) addresses.push_back(address);
        // Symbols not found were skipped above, so a shorter list means an incomplete module. The
        // null test must come before the call of `abiOf`.
        if (!abiOf || addresses.size() != symbols.size() || abiOf() != abi) {
            note(file.string() + " " + notOurs);
            dlclose(handle);
            continue;
        }
        out.addresses = std::move(addresses);
        // Drops the reasons noted for earlier candidates, so that a success leaves `error` empty.
        out.error.clear();
        return out;
    }
    out.error = "the https module could not be loaded: " + out.error;
    return out;
}

HttpsModule HttpsModule::Load(const std::vector<std::filesystem::path>& candidates) {
    HttpsModule module;
    const ModuleSymbols loaded =
        LoadModuleSymbols(candidates, https::kAbiSymbol, https::kAbi, {https::kPerformSymbol}, "is not this game's https module");
    module.error = loaded.error;
    if (!loaded.addresses.empty()) module.perform = reinterpret_cast<https::PerformFunction*>(loaded.addresses[0]);
    return module;
}

std::vector<std::filesystem::path> HttpsModule::Candidates() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::weakly_canonical("/proc/self/exe", ec).parent_path();
    // Beside the program in a build folder; under lib/ when installed (LUDO_INSTALLED_MODULES is
    // that folder as seen from the installed program's).
    return {dir / https::kModuleFile, (dir / LUDO_INSTALLED_MODULES / https::kModuleFile).lexically_normal()};
}

const HttpsModule& HttpsModule::Installed() {
    // A local static is initialised once even when several workers arrive together. A failed load
    // is kept too: a module put in place later is not seen until the program restarts.
    static const HttpsModule module = Load(Candidates());
    return module;
}

HttpAnswer Perform(const HttpRequest& request, Worker& worker) {
    HttpAnswer answer;
    if (worker.Stopping()) {
        answer.stopped = true;
        answer.error = "stopped";
        return answer;
    }
    const HttpsModule& module = HttpsModule::Installed();
    if (!module.perform) {
        answer.error = module.error;
        return answer;
    }
    // Shows the module the worker through the abstract Control alone. It lives in this stack
    // frame, so the module must be done with it, hooks included, when `perform` returns.
    struct WorkerControl final : https::Control {
        explicit WorkerControl(Worker& w) : worker(w) {}
        bool Stopping() const override { return worker.Stopping(); }
        int AddStopHook(std::function<void()> hook) override { return worker.AddStopHook(std::move(hook)); }
        void RemoveStopHook(int id) override { worker.RemoveStopHook(id); }
        Worker& worker;
    } control(worker);
    https::Call call;
    call.request = &request;
    call.origin = request.url.Origin();
    call.path = request.path.empty() ? request.url.path : request.path;
    call.https = request.url.Https();
    call.caBundle = kCaBundle;
    module.perform(&call, &control, &answer);
    return answer;
}

std::string UrlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum and the shift below need values from 0 to 255. A space (0x20)
    // becomes hex[2] and hex[0], so "%20"; a two-byte UTF-8 letter becomes two such groups.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace ludo::clients
