// The https module's TLS pipe (online/clients/tls_pipe.hpp): TLS on a TCP socket, the plain bytes
// passed through a local socket pair, with Asio's OpenSSL stream on threads of the pipe's own.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include "online/clients/tls_pipe.hpp"

namespace ludo::clients::tls {
namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;
using error_code = boost::system::error_code;

// The most that one read takes from either side. Each connection holds two such buffers, 32 KB
// together.
constexpr std::size_t kChunk = 16 * 1024;

class Pipe;

// One connection: the TLS side and the plain side, each read into its own buffer and written whole
// to the other. Either side ending ends both.
class Link : public std::enable_shared_from_this<Link> {
public:
    // The sockets and the timer are built on strand_, so their handlers run one at a time even
    // when the pipe has several threads. That is why the flags and buffers need no lock.
    Link(asio::any_io_executor ex, ssl::context& ctx, double handshakeSeconds)
        : strand_(asio::make_strand(ex)), tls_(strand_, ctx), plain_(strand_), deadline_(strand_),
          handshakeSeconds_(handshakeSeconds) {}

    // Takes over both descriptors, also on failure: when it returns false they are closed here or
    // with the Link, so the caller must not close them again.
    bool Adopt(int cipherFd, int plainFd, const char* host, bool server) {
        error_code ec;
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        getsockname(cipherFd, reinterpret_cast<sockaddr*>(&addr), &len);
        // The socket must be told its address family. Whatever is not AF_INET6 counts as IPv4,
        // including the zeroed address left when getsockname fails.
        tls_.next_layer().assign(addr.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), cipherFd, ec);
        if (ec) {
            ::close(cipherFd);
            ::close(plainFd);
            return false;
        }
        plain_.assign(local(), plainFd, ec);
        // Only plainFd is closed by hand: tls_ already owns cipherFd and closes it when the Link
        // is destroyed, so a close here would be a second one.
        if (ec) {
            ::close(plainFd);
            return false;
        }
        server_ = server;
        if (!server) {
            // The name the server's certificate must carry, also sent as SNI.
            name_ = host ? host : "";
            SSL_set_tlsext_host_name(tls_.native_handle(), name_.data());
            // Only a client checks its peer, against the CA file that Prepare loaded. A server
            // keeps the default mode and asks for no certificate.
            tls_.set_verify_mode(ssl::verify_peer);
            tls_.set_verify_callback(ssl::host_name_verification(name_));
        }
        return true;
    }

    void Start() {
        // Each handler holds `self`, and these references alone keep the Link alive once Wrap
        // returns, since the pipe keeps just a weak pointer. When the last handler is gone, so is
        // the Link.
        asio::dispatch(strand_, [self = shared_from_this()] {
            self->deadline_.expires_after(std::chrono::milliseconds(static_cast<int>(self->handshakeSeconds_ * 1000)));
            self->deadline_.async_wait([self](error_code ec) {
                // A timer that ran out just before cancel() may still deliver its handler without
                // an error; shaken_ keeps it from ending a connection whose handshake has
                // succeeded.
                if (!ec && !self->shaken_) self->End();
            });
            self->tls_.async_handshake(self->server_ ? ssl::stream_base::server : ssl::stream_base::client,
                                       [self](error_code ec) {
                                           if (ec) return self->End();
                                           self->shaken_ = true;
                                           self->deadline_.cancel();
                                           self->ReadTls();
                                           self->ReadPlain();
                                       });
        });
    }

    void End() {
        // Closing the sockets makes the pending reads and writes complete with errors, and their
        // handlers call End again. Those later calls must do nothing.
        if (ended_) return;
        ended_ = true;
        error_code ec;
        deadline_.cancel();
        plain_.shutdown(asio::socket_base::shutdown_both, ec);
        plain_.close(ec);
        tls_.next_layer().shutdown(asio::socket_base::shutdown_both, ec);
        tls_.next_layer().close(ec);
    }
    void EndFromAnyThread() {
        // The caller is not on the strand, so End is queued there instead of touching the sockets
        // while a handler may be using them.
        asio::post(strand_, [self = shared_from_this()] { self->End(); });
    }

private:
    // Starts the next read only after the whole piece is written, so fromTls_ is never overwritten
    // while in use, and a slow reader on the plain side holds back the TLS side. ReadPlain does
    // the same the other way.
    void ReadTls() {
        tls_.async_read_some(asio::buffer(fromTls_), [self = shared_from_this()](error_code ec, std::size_t n) {
            // A read that succeeded before End ran can still report afterwards without an error,
            // hence the test of ended_ as well.
            if (ec || self->ended_) return self->End();
            asio::async_write(self->plain_, asio::buffer(self->fromTls_.data(), n), [self](error_code ec, std::size_t) {
                if (ec || self->ended_) return self->End();
                self->ReadTls();
            });
        });
    }
    void ReadPlain() {
        plain_.async_read_some(asio::buffer(fromPlain_), [self = shared_from_this()](error_code ec, std::size_t n) {
            if (ec == asio::error::eof && !self->ended_) {
                // The plain side closed: close the TLS side as TLS closes (with a time limit).
                self->deadline_.expires_after(std::chrono::seconds(2));
                self->deadline_.async_wait([self](error_code e) {
                    if (!e) self->End();
                });
                self->tls_.async_shutdown([self](error_code) { self->End(); });
                return;
            }
            if (ec || self->ended_) return self->End();
            asio::async_write(self->tls_, asio::buffer(self->fromPlain_.data(), n), [self](error_code ec, std::size_t) {
                if (ec || self->ended_) return self->End();
                self->ReadPlain();
            });
        });
    }

    // Declared first because the three members below are constructed from it.
    asio::strand<asio::any_io_executor> strand_;
    ssl::stream<tcp::socket> tls_;
    local::socket plain_;
    asio::steady_timer deadline_;
    double handshakeSeconds_;
    bool server_ = false, shaken_ = false, ended_ = false;
    std::string name_;  // the server's name a client checks
    std::array<char, kChunk> fromTls_{}, fromPlain_{};
};

class Pipe {
public:
    explicit Pipe(const Options& o)
        : options_(o), ctx_(o.server ? ssl::context::tls_server : ssl::context::tls_client),
          work_(asio::make_work_guard(ioc_)) {
        ctx_.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    }
    // Loads the certificate and key, or the CA file, and starts the threads last, so a failure
    // leaves none running.
    bool Prepare(std::string& why) {
        error_code ec;
        if (options_.server) {
            ctx_.use_certificate_chain_file(options_.certFile, ec);
            if (ec) {
                why = "the certificate " + options_.certFile + " cannot be used: " + ec.message();
                return false;
            }
            ctx_.use_private_key_file(options_.keyFile, ssl::context::pem, ec);
            if (ec) {
                why = "the key " + options_.keyFile + " cannot be used: " + ec.message();
                return false;
            }
            if (SSL_CTX_check_private_key(ctx_.native_handle()) != 1) {
                why = "the key " + options_.keyFile + " is not the certificate's";
                return false;
            }
        } else {
            ctx_.load_verify_file(options_.caFile, ec);
            if (ec) {
                why = "the CA store " + options_.caFile + " cannot be read: " + ec.message();
                return false;
            }
        }
        // At least one thread runs even when the option is zero or negative; without one no
        // handler would ever be called.
        for (int i = 0; i < std::max(1, options_.threads); ++i) threads_.emplace_back([this] { ioc_.run(); });
        return true;
    }
    bool Wrap(int cipherFd, int plainFd, const char* host) {
        auto link = std::make_shared<Link>(ioc_.get_executor(), ctx_, options_.handshakeSeconds);
        if (!link->Adopt(cipherFd, plainFd, host, options_.server)) return false;
        {
            std::lock_guard lock(mutex_);
            // Drops the entries of connections that have ended, so the list does not grow with
            // every connection ever made.
            std::erase_if(links_, [](const std::weak_ptr<Link>& w) { return w.expired(); });
            links_.push_back(link);
        }
        link->Start();
        return true;
    }
    ~Pipe() {
        {
            std::lock_guard lock(mutex_);
            for (auto& w : links_)
                if (auto l = w.lock()) l->EndFromAnyThread();
        }
        // The guard kept run() from returning while there were no connections. stop() makes the
        // threads return soon, perhaps before the Ends posted above have run; handlers left over
        // are destroyed with ioc_, which releases their Links and closes the sockets. The joins
        // come first, so no thread still uses the members being destroyed.
        work_.reset();
        ioc_.stop();
        for (auto& t : threads_) t.join();
    }

private:
    Options options_;
    ssl::context ctx_;
    asio::io_context ioc_;  // after ctx_: the connections its handlers still hold go first
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<Link>> links_;
};

}  // namespace
}  // namespace ludo::clients::tls

using namespace ludo::clients::tls;

extern "C" __attribute__((visibility("default"))) int ludo_tls_abi() { return kAbi; }

extern "C" __attribute__((visibility("default"))) void* ludo_tls_open(const Options* options, std::string* why) {
    try {
        auto pipe = std::make_unique<Pipe>(*options);
        if (!pipe->Prepare(*why)) return nullptr;
        // The caller now owns the pipe and must give it back to ludo_tls_close. On the failing
        // paths unique_ptr deletes it.
        return pipe.release();
    } catch (const std::exception& e) {
        *why = std::string("TLS cannot be set up: ") + e.what();
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) bool ludo_tls_wrap(void* pipe, int cipherFd, int plainFd, const char* host) {
    try {
        return static_cast<Pipe*>(pipe)->Wrap(cipherFd, plainFd, host);
    } catch (...) {
        return false;
    }
}

// Blocks until the pipe's threads have returned. A null pipe is ignored, as delete does nothing
// with it.
extern "C" __attribute__((visibility("default"))) void ludo_tls_close(void* pipe) { delete static_cast<Pipe*>(pipe); }
