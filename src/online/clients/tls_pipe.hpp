#pragma once
// TLS for the game server's WebSocket connections (wss://), without the program linking OpenSSL.
// The https module (ludo-https.so, see https_module.hpp) also holds a TLS pipe: it takes a
// connected TCP socket and one end of a local socket pair, runs TLS on the TCP side on threads of
// its own and passes the plain bytes through the pair. The server (and the game's client) then
// speak WebSocket on the pair's other end as on any socket, and the module is mapped only by a
// process that serves or dials wss://.
//
//   std::string why;
//   auto pipe = TlsPipe::Server("cert.pem", "key.pem", 4, why);  // nullptr (and why) when it cannot
//   int plain = pipe->Wrap(tcpFd);   // takes tcpFd; -1 when it could not; close(plain) ends it
#include <memory>
#include <string>

namespace ludo::clients {

namespace tls {

// Raised whenever anything that crosses the boundary changes; a module of another number is refused.
inline constexpr int kAbi = 1;
inline constexpr const char* kAbiSymbol = "ludo_tls_abi";
inline constexpr const char* kOpenSymbol = "ludo_tls_open";
inline constexpr const char* kWrapSymbol = "ludo_tls_wrap";
inline constexpr const char* kCloseSymbol = "ludo_tls_close";

// What a pipe is opened with: a server's certificate chain and key (PEM files), or, for a client,
// the CA store its servers are checked against.
struct Options {
    bool server = false;
    std::string certFile, keyFile;  // server
    std::string caFile;             // client
    double handshakeSeconds = 10;   // a peer that has not finished its handshake by then is cut
    int threads = 1;
};

using AbiFunction = int();
// A pipe (its TLS context and threads), or null with `why`.
using OpenFunction = void*(const Options* options, std::string* why);
// Takes `cipherFd` (a connected TCP socket) and `plainFd` (one end of a local socket pair) in every
// case; `host` is the name a client checks the server's certificate against (null for a server).
using WrapFunction = bool(void* pipe, int cipherFd, int plainFd, const char* host);
// Cuts every connection and joins the pipe's threads.
using CloseFunction = void(void* pipe);

}  // namespace tls

class TlsPipe {
public:
    static std::unique_ptr<TlsPipe> Server(const std::string& certFile, const std::string& keyFile, int threads,
                                           std::string& why);
    // Against the machine's CA store when `caFile` is empty.
    static std::unique_ptr<TlsPipe> Client(const std::string& caFile, std::string& why);
    ~TlsPipe();
    TlsPipe(const TlsPipe&) = delete;
    TlsPipe& operator=(const TlsPipe&) = delete;

    // Takes `tcpFd` (closed on failure too) and returns the plain end to speak on, or -1.
    int Wrap(int tcpFd, const std::string& host = "");

private:
    TlsPipe() = default;
    static std::unique_ptr<TlsPipe> Open(const tls::Options& o, std::string& why);
    void* pipe_ = nullptr;
    tls::WrapFunction* wrap_ = nullptr;
    tls::CloseFunction* close_ = nullptr;
};

}  // namespace ludo::clients
