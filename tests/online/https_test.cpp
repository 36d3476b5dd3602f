// https with certificate checks on: a server whose certificate no CA in the system's store signed
// is refused, and nothing is read from it.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "clients_fixture.hpp"
#include "engine/log.hpp"
#include "online/clients/forms.hpp"
#include "test_server.hpp"

namespace ludo::test {
namespace {

// A self-signed certificate for 127.0.0.1, made for the test.
struct SelfSigned {
    // Both handles are owned here and released in the destructor.
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // The order matters at the end: the signature covers the certificate's contents, so serial,
    // dates, key and names must be set before X509_sign.
    SelfSigned() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        // Valid for 3600 seconds from now, so expiry is not the reason for a refusal.
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, and the certificate is signed with its own key, so
        // no CA stands behind it.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TEST_F(ClientsTest, AnUntrustedCertificateIsRefused) {
    SelfSigned identity;
    ASSERT_NE(identity.key, nullptr);
    httplib::SSLServer server(identity.cert, identity.key);
    ASSERT_TRUE(server.is_valid());
    server.Get("/rc", [](const httplib::Request&, httplib::Response& res) { res.set_content(R"({"ads_status":1})", "application/json"); });
    // The system picks a free port, so the test does not depend on a fixed one.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    settings.remoteConfigUrl = "https://127.0.0.1:" + std::to_string(port) + "/rc";
    auto rc = clients::MakeHttpRemoteConfig(settings, context);
    engine::LogCapture log;
    std::optional<TaskResult> result;
    rc->FetchAsync(std::chrono::seconds(0), [&](TaskResult r) { result = r; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    // Stopping makes listen_after_bind return; without it the join would wait forever.
    server.stop();
    thread.join();
    EXPECT_TRUE(result->IsFaulted());
    EXPECT_NE(result->error.find("certificate not trusted"), std::string::npos) << result->error;
    rc->ActivateFetched();
    // The server would have answered 1, so 0 after activation shows that nothing from the refused
    // connection became a setting.
    EXPECT_EQ(rc->GetLong("ads_status"), 0);
}

}  // namespace
}  // namespace ludo::test
