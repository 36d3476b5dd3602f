// Loading the https module's TLS pipe (tls_pipe.hpp).
#include "online/clients/tls_pipe.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "online/clients/http.hpp"

namespace ludo::clients {

namespace {

// After a successful load all three pointers are set; otherwise `open` stays null and `error`
// tells why.
struct Symbols {
    tls::OpenFunction* open = nullptr;
    tls::WrapFunction* wrap = nullptr;
    tls::CloseFunction* close = nullptr;
    std::string error;
};

// The load is tried once per process, on first use, and its outcome is kept. A failure is
// therefore kept too: later calls report the same error without looking for the module again.
const Symbols& Loaded() {
    static const Symbols symbols = [] {
        Symbols s;
        const ModuleSymbols loaded =
            LoadModuleSymbols(HttpsModule::Candidates(), tls::kAbiSymbol, tls::kAbi,
                              {tls::kOpenSymbol, tls::kWrapSymbol, tls::kCloseSymbol}, "has no TLS pipe of this game's");
        s.error = loaded.error;
        if (loaded.addresses.empty()) return s;
        // The indexes follow the order of the symbol names in the call above, so both must change
        // together.
        s.open = reinterpret_cast<tls::OpenFunction*>(loaded.addresses[0]);
        s.wrap = reinterpret_cast<tls::WrapFunction*>(loaded.addresses[1]);
        s.close = reinterpret_cast<tls::CloseFunction*>(loaded.addresses[2]);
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
    // The constructor is private, which rules out std::make_unique.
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

// The caller gives up `tcpFd` whatever the result: it is closed here when no socket pair can be
// made, and otherwise handed to the module.
int TlsPipe::Wrap(int tcpFd, const std::string& host) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        ::close(tcpFd);
        return -1;
    }
    // Only our own end is closed on failure. The module has already taken the other two
    // descriptors, and closing one twice could hit an unrelated file that had since been given the
    // same number.
    if (!wrap_(pipe_, tcpFd, pair[0], host.empty() ? nullptr : host.c_str())) {
        ::close(pair[1]);
        return -1;
    }
    return pair[1];
}

}  // namespace ludo::clients
