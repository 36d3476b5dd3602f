#pragma once
// The clients' fixture for the http forms: short time-outs, the picture codec and an in-process
// server on loopback.
#include "clients_fixture.hpp"
#include "platform/image_codec.hpp"
#include "test_server.hpp"

namespace ludo::test {

class HttpClientsTest : public ClientsTest {
protected:
    HttpClientsTest() {
        settings.connectTimeoutSeconds = 1;
        settings.readTimeoutSeconds = 0.5;
        context.codec = &platform::ImageCodec();
    }
    TestServer server;
};

}  // namespace ludo::test
