/*
 * Test base for GData tests, built on NetTest, with helpers that fetch a server document directly
 * and return the server's default user.
 */
#pragma once

#include "../net/NetTestSupport.h"

#include "platform/net/HttpSession.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::gdata::testing {

// The stand-in service's documents, fetched as they are sent.
class GDataTest : public net::testing::NetTest {
protected:
    static std::string document(const std::string& path, const std::string& token = {})
    {
        // Sends GData-Version 2.0 and a bearer token only when one is given. A failure or any
        // status but 200 fails the test and yields an empty string.
        net::HttpRequest request = net::HttpRequest::get(url(path));
        request.headers.set("GData-Version", "2.0");
        if (!token.empty())
            request.headers.set("Authorization", "Bearer " + token);
        auto response = net::perform(request);
        EXPECT_TRUE(response.ok() && response->status == 200) << path;
        return response.ok() ? response->body : std::string();
    }

    static std::string defaultUser() { return server().defaultUser(); }
};

} // namespace platform::gdata::testing
