// SPDX-License-Identifier: GPL-3.0-or-later
// A test fixture on a private JACK server of its own, skipped where jackd is not installed.
#pragma once

#include "tests/support/JackServer.h"

#include <gtest/gtest.h>

#include <memory>

class PrivateJackServerTest : public ::testing::Test {
protected:
    // The fixture's own part runs only once the server answers; a server that does not fails the test.
    void SetUp() final
    {
        if (!JackServer::installed())
            GTEST_SKIP() << "jackd is not installed";
        server = std::make_unique<JackServer>();
        ASSERT_TRUE(server->running()) << "the private JACK server did not answer";
        setUpOnServer();
    }

    // Peers, drivers and windows the fixture needs on the running server.
    virtual void setUpOnServer() {}

    // A member of the base goes after every member of the fixture: the server outlives its clients.
    std::unique_ptr<JackServer> server;
};
