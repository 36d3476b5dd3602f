// Loading the https module's TLS pipe (tls_pipe.hpp).
#include "online/clients/tls_pipe.hpp"

#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "online/clients/http.hpp"

namespace ludo::clients {

namespace {

struct Symbols {
    tls::OpenFunction* open = nullptr;
    tls::WrapFunction* wrap = nullptr;
    tls::CloseFunction* close = nullptr;
    std::string error;
};

const Symbols& Loaded() {
    static const Symbols symbols = [] {
        Symbols s;
        auto note = [&](const std::string& why) { s.error += (s.error.empty() ? "" : "; ") + why; };
        for (const auto& file : HttpsModule::Candidates()) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) {
                note(file.string() + " is missing");
                continue;
            }
            // Kept for the life of the process: its threads may still be in it.
            void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = dlerror();
                note(why ? why : file.string());
                continue;
            }
            auto* abi = reinterpret_cast<tls::AbiFunction*>(dlsym(handle, tls::kAbiSymbol));
            s.open = reinterpret_cast<tls::OpenFunction*>(dlsym(handle, tls::kOpenSymbol));
            s.wrap = reinterpret_cast<tls::WrapFunction*>(dlsym(handle, tls::kWrapSymbol));
            s.close = reinterpret_cast<tls::CloseFunction*>(dlsym(handle, tls::kCloseSymbol));
            if (abi && s.open && s.wrap && s.close && abi() == tls::kAbi) {
                s.error.clear();
                return s;
            }
            s.open = nullptr, s.wrap = nullptr, s.close = nullptr;
            note(file.string() + " has no TLS pipe of this game's");
            dlclose(handle);
        }
        s.error = "the https module could not be loaded: " + s.error;
        return s;
    }();
    return symbols;
}

}  // namespace

std::unique_ptr<TlsPipe> TlsPipe::Open(const tls::Options& o, std::string& why) {
    const Symbols& s = Loaded();
    if (!s.open) {
        why = s.error;
        return nullptr;
    }
    void* pipe = s.open(&o, &why);
    if (!pipe) return nullptr;
    std::unique_ptr<TlsPipe> p(new TlsPipe);
    p->pipe_ = pipe;
    p->wrap_ = s.wrap;
    p->close_ = s.close;
    return p;
}

std::unique_ptr<TlsPipe> TlsPipe::Server(const std::string& certFile, const std::string& keyFile, int threads,
                                         std::string& why) {
    tls::Options o;
    o.server = true;
    o.threads = std::max(1, threads);
    o.certFile = certFile;
    o.keyFile = keyFile;
    return Open(o, why);
}

std::unique_ptr<TlsPipe> TlsPipe::Client(const std::string& caFile, std::string& why) {
    tls::Options o;
    o.caFile = caFile.empty() ? "/etc/ssl/certs/ca-certificates.crt" : caFile;
    return Open(o, why);
}

TlsPipe::~TlsPipe() {
    if (pipe_) close_(pipe_);
}

int TlsPipe::Wrap(int tcpFd, const std::string& host) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        ::close(tcpFd);
        return -1;
    }
    if (!wrap_(pipe_, tcpFd, pair[0], host.empty() ? nullptr : host.c_str())) {
        ::close(pair[1]);
        return -1;
    }
    return pair[1];
}

}  // namespace ludo::clients
