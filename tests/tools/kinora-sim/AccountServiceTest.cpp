/*
 * Drives the simulator's account endpoints over HTTP through the SimTest fixture's client and
 * server. It covers an authorization-code grant with an S256 challenge, token refresh and revoke,
 * refusal of redirects off the local machine, the sign-in hand-over chain with its cookies,
 * suggestions wrapped in a script call, the watch page's two video elements, and the list of other
 * applications. The helpers form one flow: authorizationPath builds the request, authorize follows
 * it to a code, codeForm pairs the code with a verifier, and exchange posts that form to the token
 * endpoint and parses the JSON reply.
 */
#include "SimTestSupport.h"

#include "platform/foundation/PropertyList.h"
#include "tools/kinora-sim/AccountService.h"
#include "tools/kinora-sim/TokenStore.h"
#include "tools/kinora-sim/UrlCoding.h"

#include <nlohmann/json.hpp>

namespace sim::testing {
namespace {

using AccountServiceTest = SimTest;

// The verifier whose S256 challenge goes into the authorization request. The token exchange must
// present this same string.
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk-kinora";
// A loopback redirect, which the service accepts. The code comes back as a query on this address.
constexpr const char* kRedirect = "http://127.0.0.1:53123/oauth2callback";

std::string authorizationPath(const std::string& challenge)
{
    // Only the redirect and scope values are percent-encoded. The challenge is appended as it is.
    return "/o/oauth2/auth?response_type=code&client_id=123456789012.apps.googleusercontent.com&redirect_uri=" + UrlCoding::encode(kRedirect)
        + "&scope=" + UrlCoding::encode("https://gdata.youtube.com/feeds/") + "&state=xyz&code_challenge=" + challenge + "&code_challenge_method=S256";
}

// Authorizes and returns the code from the redirect to the client's loopback address.
std::string authorize()
{
    // The service answers with a 302 and no page, so the code is found in the Location header.
    auto response = SimTest::client().Get(authorizationPath(TokenStore::s256Challenge(kVerifier)));
    EXPECT_EQ(response->status, 302);
    const auto location = response->get_header_value("Location");
    // rfind at position 0 checks that Location starts with the redirect followed by "?code=", so
    // code is the first query parameter.
    EXPECT_EQ(location.rfind(std::string(kRedirect) + "?code=", 0), 0u) << location;
    EXPECT_NE(location.find("&state=xyz"), std::string::npos);
    // Reads the code parameter from the query after the first '?'.
    return UrlCoding::value(location.substr(location.find('?') + 1), "code");
}

nlohmann::json exchange(const std::string& form, int expectedStatus)
{
    auto response = SimTest::client().Post("/o/oauth2/token", form, "application/x-www-form-urlencoded");
    EXPECT_EQ(response->status, expectedStatus) << response->body;
    // Parses with exceptions off, so a body that is not JSON gives a discarded value instead of
    // throwing here.
    return nlohmann::json::parse(response->body, nullptr, false);
}

std::string codeForm(const std::string& code, const std::string& verifier)
{
    return "grant_type=authorization_code&code=" + UrlCoding::encode(code) + "&client_id=123456789012.apps.googleusercontent.com&redirect_uri="
        + UrlCoding::encode(kRedirect) + "&code_verifier=" + verifier;
}

TEST_F(AccountServiceTest, AuthorizationCodeWithPkceThenRefreshAndRevoke)
{
    // authorize gives a fresh code, codeForm pairs it with kVerifier, and the 200 reply carries
    // both an access token and a refresh token.
    const auto grant = exchange(codeForm(authorize(), kVerifier), 200);
    const auto access = grant["access_token"].get<std::string>();
    const auto refresh = grant["refresh_token"].get<std::string>();
    EXPECT_EQ(grant["token_type"], "Bearer");
    EXPECT_EQ(grant["expires_in"], 3600);
    auto http = client();
    // The access token alone identifies the account: users/default answers with the server's
    // default user.
    const AtomDocument profile(http.Get("/feeds/api/users/default", bearer(access))->body);
    EXPECT_EQ(profile.value("/a:entry/yt:username"), server().defaultUser());

    // A refresh grant issues a new access token that differs from the first and is accepted by the
    // feeds.
    const auto renewed = exchange("grant_type=refresh_token&client_id=123456789012.apps.googleusercontent.com&refresh_token=" + UrlCoding::encode(refresh), 200);
    const auto second = renewed["access_token"].get<std::string>();
    EXPECT_NE(second, access);
    EXPECT_EQ(http.Get("/feeds/api/users/default", bearer(second))->status, 200);

    // Revoking the refresh token also makes the access token issued from it fail with
    // invalid_grant. The refresh token itself then gets 400 at the token endpoint.
    EXPECT_EQ(http.Post("/o/oauth2/revoke", "token=" + UrlCoding::encode(refresh), "application/x-www-form-urlencoded")->status, 200);
    auto revoked = http.Get("/feeds/api/users/default", bearer(second));
    EXPECT_EQ(revoked->status, 401);
    EXPECT_NE(revoked->body.find("invalid_grant"), std::string::npos);
    EXPECT_EQ(exchange("grant_type=refresh_token&client_id=123456789012.apps.googleusercontent.com&refresh_token=" + UrlCoding::encode(refresh), 400)["error"],
        "invalid_grant");
}

TEST_F(AccountServiceTest, CodeExchangeFailures)
{
    // A mismatched verifier and an empty one are both refused as invalid_grant, the same as a
    // reused code.
    EXPECT_EQ(exchange(codeForm(authorize(), "wrong-verifier-wrong-verifier-wrong-verifier-123"), 400)["error"], "invalid_grant");
    EXPECT_EQ(exchange(codeForm(authorize(), ""), 400)["error"], "invalid_grant");
    const auto code = authorize();
    exchange(codeForm(code, kVerifier), 200);
    EXPECT_EQ(exchange(codeForm(code, kVerifier), 400)["error"], "invalid_grant"); // a code works once
    EXPECT_EQ(exchange("grant_type=password&client_id=x", 400)["error"], "unsupported_grant_type");
}

TEST_F(AccountServiceTest, AuthorizationNeverRedirectsAwayFromTheMachine)
{
    const auto challenge = TokenStore::s256Challenge(kVerifier);
    auto path = authorizationPath(challenge);
    // Finds the redirect_uri value's span so each target can replace it while every other
    // parameter stays valid.
    const auto at = path.find("redirect_uri=");
    const auto end = path.find('&', at);
    // A remote host, a host name that only begins with the loopback address, a script scheme and
    // an empty value must each get 400 and no Location header.
    for (const char* target : { "https://example.com/callback", "http://127.0.0.1.example.com/x", "javascript:alert(1)", "" }) {
        auto response = client().Get(path.substr(0, at) + "redirect_uri=" + UrlCoding::encode(target) + path.substr(end));
        EXPECT_EQ(response->status, 400) << target;
        EXPECT_FALSE(response->has_header("Location")) << target;
    }
    // A custom-scheme redirect and an IPv6 loopback address with a port are both allowed.
    EXPECT_TRUE(AccountService::isAllowedRedirect("app.kinora.Kinora:/oauth2redirect"));
    EXPECT_TRUE(AccountService::isAllowedRedirect("http://[::1]:4000/cb"));
}

TEST_F(AccountServiceTest, ServiceLoginHandsOverThroughTheMobileSignInPages)
{
    // The continue value the client sends: the mobile site's hand-over page, its own
    // next parameter encoded twice.
    const std::string path = "/ServiceLogin?uilel=3&service=youtube&passive=true&continue=http%3A%2F%2F127.0.0.1%3A"
        + std::to_string(server().port())
        + "%2Fsignin%3Faction_handle_signin%3Dtrue%26nomobiletemp%3D1%26warned%3D1%26feature%3Dmobile%26next%3D%252F%26hl%3Den_US&hl=en_US&ltmpl=mobile";
    auto http = client();
    std::string next = path;
    std::vector<std::string> visited;
    std::string cookies;
    // Follows redirects by hand, sending back every cookie gathered so far, until an answer that
    // is not a redirect. ASSERT_LT stops the loop after five redirects.
    while (true) {
        auto response = http.Get(next, { { "Cookie", cookies } });
        ASSERT_TRUE(response);
        for (std::size_t i = 0; i < response->get_header_value_count("Set-Cookie"); ++i) {
            const auto cookie = response->get_header_value("Set-Cookie", i);
            // Keeps only the name=value part of each Set-Cookie and drops the attributes after the
            // first ';'.
            cookies += (cookies.empty() ? "" : "; ") + cookie.substr(0, cookie.find(';'));
        }
        if (response->status != 302) {
            EXPECT_EQ(response->status, 200);
            EXPECT_NE(response->body.find("Signed in"), std::string::npos);
            break;
        }
        visited.push_back(response->get_header_value("Location"));
        next = local(visited.back());
        ASSERT_LT(visited.size(), 6u);
    }
    // Every hand-over step names "sign"; the last address is the mobile site's root.
    ASSERT_GE(visited.size(), 2u);
    for (std::size_t i = 0; i + 1 < visited.size(); ++i)
        EXPECT_NE(visited[i].find("sign"), std::string::npos) << visited[i];
    EXPECT_EQ(visited.back(), server().baseUrl() + "/");
    EXPECT_NE(cookies.find("SID="), std::string::npos);
    EXPECT_NE(cookies.find("LOGIN_INFO="), std::string::npos);

    // A continue address on another host is not followed there.
    auto elsewhere = http.Get("/ServiceLogin?continue=https%3A%2F%2Fevil.example%2Fsignin%3Fx%3D1");
    // The continue target's path and query are kept but placed on the server's own base address.
    EXPECT_EQ(elsewhere->get_header_value("Location"), server().baseUrl() + "/signin?x=1");
}

TEST_F(AccountServiceTest, SuggestionsAreAScriptCallAroundJson)
{
    // The body is expected as a call around a JSON array: the query first, then suggestion entries
    // whose first element contains that query.
    auto response = client().Get("/complete/search?client=youtube&ds=yt&q=the");
    ASSERT_TRUE(response);
    const auto& body = response->body;
    const auto open = body.find('(');
    ASSERT_NE(open, std::string::npos);
    ASSERT_EQ(body.back(), ')');
    // Takes the text between the first '(' and the final ')'. For "f([1])", size 6 and open 1 give
    // length 3, which is "[1]".
    const auto json = nlohmann::json::parse(body.substr(open + 1, body.size() - open - 2), nullptr, false);
    ASSERT_TRUE(json.is_array());
    EXPECT_EQ(json[0], "the");
    ASSERT_TRUE(json[1].is_array());
    EXPECT_FALSE(json[1].empty());
    for (const auto& suggestion : json[1])
        EXPECT_NE(suggestion[0].get<std::string>().find("the"), std::string::npos);

    const auto empty = client().Get("/complete/search?client=youtube&ds=yt&q=");
    // An empty query echoes an empty string with an empty suggestion list.
    EXPECT_NE(empty->body.find("[\"\",[]"), std::string::npos);
    // Bytes that are not UTF-8 still give a well-formed answer.
    EXPECT_EQ(client().Get("/complete/search?client=youtube&ds=yt&q=%FF%FE")->status, 200);
}

TEST_F(AccountServiceTest, WatchPagePlaysTheVideoAfterADecoyOfAnotherLength)
{
    const auto id = example("fails");
    auto response = client().Get("/watch?v=" + id + "&autoplay=1");
    ASSERT_TRUE(response);
    const auto& page = response->body;
    const auto decoy = page.find("<video id='decoy'");
    const auto movie = page.find("<video id='movie_player'");
    ASSERT_NE(decoy, std::string::npos);
    ASSERT_NE(movie, std::string::npos);
    // The decoy element must come before the real player. The real player must then carry the
    // catalogue's duration and the video id.
    EXPECT_LT(decoy, movie);
    int duration = 0;
    server().withCatalogue([&](const Catalogue& catalogue) { duration = catalogue.video(id)->durationSeconds; });
    EXPECT_NE(page.find("data-duration='" + std::to_string(duration) + "' data-video-id='" + id + "'"), std::string::npos);
    // The real stream plays even though the video information fails for this video.
    const auto src = page.find("src='", movie) + 5;
    auto url = page.substr(src, page.find('\'', src) - src);
    // The page writes & as &amp; inside the attribute. Undoing that gives a URL the client can
    // request.
    for (std::size_t at; (at = url.find("&amp;")) != std::string::npos;)
        url.replace(at, 5, "&");
    // A range request for bytes 0-99 must return exactly the first 100 bytes that streamBytes
    // gives for this video.
    EXPECT_EQ(client().Get(local(url), { { "Range", "bytes=0-99" } })->body, server().streamBytes(id, 18, 0, 100));
    EXPECT_EQ(client().Get("/watch?v=nothing")->status, 404);
}

TEST_F(AccountServiceTest, OtherApplicationsList)
{
    auto response = client().Get("/more/apps.plist");
    ASSERT_TRUE(response);
    auto list = platform::PropertyList::parse(response->body);
    ASSERT_TRUE(list.ok());
    const auto* apps = list->asArray();
    ASSERT_TRUE(apps && apps->size() >= 3);
    // Each entry must have all seven keys, and its icon address must serve a JPEG.
    for (const auto& app : *apps) {
        for (const char* key : { "name", "description", "icon", "scheme", "price", "appId", "bundleId" })
            EXPECT_FALSE(app[key].isNone()) << key;
        auto icon = client().Get(local(app["icon"].stringValue()));
        EXPECT_EQ(icon->get_header_value("Content-Type"), "image/jpeg");
    }
}

} // namespace
} // namespace sim::testing
