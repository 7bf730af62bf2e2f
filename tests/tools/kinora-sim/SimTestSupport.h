/*
 * Provides shared fixtures for the simulator tests. AtomDocument parses a response body with
 * libxml2 and answers XPath queries under a fixed set of namespace prefixes. SimTest owns one
 * Server per suite, reset before every test, with helpers that build clients, strip the server's
 * base address, form bearer headers and pick a catalogue video by playability. The server pointer
 * is static, so all tests in a suite share one port and catalogue, and the helpers depend on
 * SetUpTestSuite having run first.
 */
#pragma once

#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <string>
#include <vector>

namespace sim::testing {

// An Atom document queried with XPath; prefixes: a (Atom), openSearch, media, gd, yt.
class AtomDocument {
public:
    // Parsing stays off the network and silent on errors. A malformed body leaves m_document null,
    // so no context is made and every query returns nothing.
    explicit AtomDocument(const std::string& xml)
        : m_document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "feed.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING), xmlFreeDoc)
    {
        if (!m_document)
            return;
        m_context.reset(xmlXPathNewContext(m_document.get()));
        const std::pair<const char*, const char*> namespaces[] = {
            { "a", "http://www.w3.org/2005/Atom" }, { "openSearch", "http://a9.com/-/spec/opensearch/1.1/" },
            { "media", "http://search.yahoo.com/mrss/" }, { "gd", "http://schemas.google.com/g/2005" },
            { "yt", "http://gdata.youtube.com/schemas/2007" },
        };
        // Registering these prefixes lets expressions such as //openSearch:totalResults resolve. A
        // prefix not registered here makes evaluation fail, and values then returns an empty list.
        for (const auto& [prefix, uri] : namespaces)
            xmlXPathRegisterNs(m_context.get(), reinterpret_cast<const xmlChar*>(prefix), reinterpret_cast<const xmlChar*>(uri));
    }

    bool valid() const { return m_document != nullptr; }

    // String values of every node the expression selects, in document order.
    std::vector<std::string> values(const std::string& expression) const
    {
        std::vector<std::string> out;
        if (!m_context)
            return out;
        std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), m_context.get()), xmlXPathFreeObject);
        // A failed expression, or a result that is not a node set (for example a number from
        // count()), gives an empty list.
        if (!result || !result->nodesetval)
            return out;
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            // xmlNodeGetContent yields an element's concatenated text or an attribute's value. The
            // copy is made and the libxml allocation freed at once; a null result becomes an empty
            // string.
            xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
            out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            xmlFree(text);
        }
        return out;
    }

    // Returns the first match or an empty string, so a missing node and an empty one look the
    // same.
    std::string value(const std::string& expression) const
    {
        auto all = values(expression);
        return all.empty() ? std::string() : all.front();
    }

    std::size_t count(const std::string& expression) const { return values(expression).size(); }

private:
    struct ContextDeleter {
        void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
    };
    // m_context is declared after m_document, so it is destroyed first and never outlives the
    // document it queries.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> m_document;
    std::unique_ptr<xmlXPathContext, ContextDeleter> m_context;
};

// One server for a test suite, reset before each test so writes do not leak between them.
class SimTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Seed 7 fixes the catalogue that every test in the suite sees.
        s_server = new Server(7);
        ASSERT_TRUE(s_server->start().ok());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        // The pointer is nulled so a stale server is never reached after the suite ends.
        s_server = nullptr;
    }
    // reset restores the seeded state before each test. ServerTest shows that it drops created
    // playlists, faults and issued tokens.
    void SetUp() override { s_server->reset(); }

    static Server& server() { return *s_server; }

    static httplib::Client client()
    {
        httplib::Client client("127.0.0.1", server().port());
        // The 30-second read timeout makes a hung answer fail the test instead of blocking it.
        client.set_read_timeout(30);
        return client;
    }

    // The path and query of an absolute address the server wrote.
    static std::string local(const std::string& url)
    {
        const auto base = server().baseUrl();
        // rfind(base, 0) is 0 only when url starts with base. On a mismatch the check fails but a
        // substring is still returned.
        EXPECT_EQ(url.rfind(base, 0), 0u) << url;
        return url.substr(base.size());
    }

    static httplib::Headers bearer(const std::string& token) { return { { "Authorization", "Bearer " + token } }; }

    // Returns the id of the first catalogue video of the named kind. An unknown kind, or no
    // matching video, gives an empty string; "playable" also excludes movies.
    static std::string example(const std::string& kind)
    {
        std::string id;
        server().withCatalogue([&](const Catalogue& catalogue) {
            for (const auto& video : catalogue.videos()) {
                const bool match = (kind == "playable" && video.playability == Playability::Normal && !video.isMovie())
                    || (kind == "fails" && video.playability == Playability::Fails)
                    || (kind == "mapLast" && video.playability == Playability::MapLast)
                    || (kind == "unsupportedOnly" && video.playability == Playability::UnsupportedOnly);
                // id.empty() keeps the first match, so later matches in the loop are ignored.
                if (match && id.empty())
                    id = video.id;
            }
        });
        return id;
    }

    static inline Server* s_server = nullptr;
};

} // namespace sim::testing
