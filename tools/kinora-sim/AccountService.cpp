/*
 * Serves the simulator's accounts endpoints: OAuth 2 authorization that consents at once, code and
 * refresh-token exchange, revocation, and a sign-in hand-over that sets session cookies. Codes and
 * tokens live in the shared state's token store, and user lookups take the catalogue's shared
 * lock. authorize issues a code tied to the client, redirect address and PKCE challenge, which
 * token later checks when it exchanges the code. Errors found before the redirect address is
 * accepted are shown as pages; later ones are sent to that address.
 */
#include "tools/kinora-sim/AccountService.h"

#include "tools/kinora-sim/AtomWriter.h"
#include "tools/kinora-sim/UrlCoding.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace sim {

namespace {

// Token replies must not be cached; dumping with replace substitutes invalid UTF-8 in strings
// instead of throwing.
void sendUncachedJson(httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json; charset=utf-8");
}

// Title and text are escaped, so request values echoed into them stay plain text.
void sendPage(httplib::Response& response, int status, const std::string& title, const std::string& text)
{
    response.status = status;
    response.set_content("<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + AtomWriter::escape(title) + "</title></head><body><p>"
            + AtomWriter::escape(text) + "</p></body></html>",
        "text/html; charset=utf-8");
}

// The request's form body, or its query when it has no body.
std::string formOf(const httplib::Request& request)
{
    // Lets token and revoke take their parameters either as a form body or in the query.
    return request.body.empty() ? UrlCoding::queryOfTarget(request.target) : request.body;
}

} // namespace

bool AccountService::isAllowedRedirect(const std::string& uri)
{
    if (uri == "urn:ietf:wg:oauth:2.0:oob")
        return true;
    // Loopback http addresses are accepted with any port or path.
    for (const char* loopback : { "http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/", "http://[::1]:", "http://[::1]/" })
        if (uri.rfind(loopback, 0) == 0)
            return true;
    // A private-use scheme in reverse domain order ("app.kinora:/oauth2redirect").
    const auto colon = uri.find(':');
    // Requires a scheme before the colon with a dot in it: "app.kinora:/x" passes, while
    // "kinora:/x" fails because find returns npos, which is greater than colon.
    if (colon == std::string::npos || colon == 0 || uri.find('.') > colon)
        return false;
    // Scheme characters may only be letters, digits, '.', '-' or '+'.
    for (std::size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(uri[i])) && uri[i] != '.' && uri[i] != '-' && uri[i] != '+')
            return false;
    return uri.compare(colon, 3, "://") != 0;
}

void AccountService::authorize(const httplib::Request& request, httplib::Response& response)
{
    const auto query = UrlCoding::queryOfTarget(request.target);
    const auto clientId = UrlCoding::value(query, "client_id");
    const auto redirectUri = UrlCoding::value(query, "redirect_uri");
    // Without a trustworthy redirect address the error is shown here, never redirected.
    if (clientId.empty())
        return sendPage(response, 400, "Error: invalid_request", "Missing required parameter: client_id");
    if (!isAllowedRedirect(redirectUri))
        return sendPage(response, 400, "Error: redirect_uri_mismatch", "The redirect URI is not allowed for a native application: " + redirectUri);

    const auto state = UrlCoding::value(query, "state");
    auto redirect = [&](const std::string& pairs) {
        // Appends with '&' when the redirect address already carries a query.
        const auto separator = redirectUri.find('?') == std::string::npos ? "?" : "&";
        // The client's state is echoed back, encoded, after the answer's pairs.
        auto location = redirectUri + separator + pairs + (state.empty() ? "" : "&state=" + UrlCoding::encode(state));
        // The out-of-band address gets no redirect; the pairs are placed in the page title
        // instead.
        if (redirectUri == "urn:ietf:wg:oauth:2.0:oob") {
            // The out-of-band page shows the answer in its title for the application to read.
            sendPage(response, 200, "Success " + pairs, "Please copy this code, switch to your application and paste it there.");
            return;
        }
        response.set_redirect(location, 302);
    };

    // From here the redirect address is accepted, so request errors are reported to it as error
    // pairs.
    if (UrlCoding::value(query, "response_type") != "code")
        return redirect("error=unsupported_response_type");
    if (UrlCoding::value(query, "scope").empty())
        return redirect("error=invalid_scope");
    const auto challenge = UrlCoding::value(query, "code_challenge");
    auto method = UrlCoding::value(query, "code_challenge_method");
    // A challenge without a method counts as "plain"; only "S256" and "plain" are accepted, and
    // the challenge must be 43 to 128 characters long.
    if (!challenge.empty() && method.empty())
        method = "plain";
    if (!challenge.empty() && method != "S256" && method != "plain")
        return redirect("error=invalid_request&error_description=" + UrlCoding::encode("Unsupported code_challenge_method"));
    if (!challenge.empty() && (challenge.size() < 43 || challenge.size() > 128))
        return redirect("error=invalid_request&error_description=" + UrlCoding::encode("Invalid code_challenge"));

    // Consent is automatic; "login_hint" picks another account of the catalogue.
    std::string user;
    {
        std::shared_lock lock(m_state.catalogueMutex());
        const auto hint = UrlCoding::value(query, "login_hint");
        // The hint is used only when the catalogue knows that user; otherwise the default user
        // signs in.
        user = !hint.empty() && m_state.catalogue().user(hint) ? hint : m_state.catalogue().defaultUser();
    }
    // The code records client, redirect address, challenge and method, which the token exchange
    // checks.
    const auto code = m_state.tokens().issueCode(user, clientId, redirectUri, challenge, method);
    // The provider's own session, which the mobile site's sign-in later relies on.
    response.set_header("Set-Cookie", "SID=" + UrlCoding::encode(user) + "-sid; Path=/; HttpOnly");
    redirect("code=" + UrlCoding::encode(code));
}

void AccountService::token(const httplib::Request& request, httplib::Response& response)
{
    const auto form = formOf(request);
    const auto grantType = UrlCoding::value(form, "grant_type");
    const auto clientId = UrlCoding::value(form, "client_id");
    if (clientId.empty())
        return sendUncachedJson(response, 400, { { "error", "invalid_client" }, { "error_description", "The OAuth client was not found." } });

    // Starts as an unsupported_grant_type error, replaced only for the two known grant types.
    platform::Result<TokenStore::Grant> grant = platform::Error("unsupported_grant_type", 400, "Invalid grant_type: " + grantType);
    if (grantType == "authorization_code")
        grant = m_state.tokens().exchangeCode(UrlCoding::value(form, "code"), clientId, UrlCoding::value(form, "redirect_uri"),
            UrlCoding::value(form, "code_verifier"));
    else if (grantType == "refresh_token")
        grant = m_state.tokens().refresh(UrlCoding::value(form, "refresh_token"), clientId);
    // invalid_client errors get status 401, every other failure 400.
    if (!grant)
        return sendUncachedJson(response, grant.error().domain() == "invalid_client" ? 401 : 400,
            { { "error", grant.error().domain() }, { "error_description", grant.error().localizedDescription() } });

    nlohmann::json body {
        { "access_token", grant->accessToken },
        { "expires_in", grant->expiresIn },
        { "token_type", "Bearer" },
        { "scope", m_state.baseUrl() + "/feeds/" },
    };
    // Only the code exchange hands out a refresh token; a refresh reply omits it.
    if (grantType == "authorization_code")
        body["refresh_token"] = grant->refreshToken;
    sendUncachedJson(response, 200, body);
}

void AccountService::revoke(const httplib::Request& request, httplib::Response& response)
{
    const auto token = UrlCoding::value(formOf(request), "token");
    // An empty or unknown token is answered with invalid_token; success is an empty JSON object.
    if (token.empty() || !m_state.tokens().revoke(token))
        return sendUncachedJson(response, 400, { { "error", "invalid_token" }, { "error_description", "Token expired or revoked" } });
    sendUncachedJson(response, 200, nlohmann::json::object());
}

void AccountService::serviceLogin(const httplib::Request& request, httplib::Response& response)
{
    const auto query = UrlCoding::queryOfTarget(request.target);
    std::string user;
    {
        std::shared_lock lock(m_state.catalogueMutex());
        user = m_state.catalogue().defaultUser();
    }
    // Sets six cookies, each valued as the encoded user, a dash and the cookie's name.
    for (const char* name : { "SID", "HSID", "SSID", "APISID", "SAPISID", "LSID" })
        response.headers.emplace("Set-Cookie", std::string(name) + "=" + UrlCoding::encode(user) + "-" + name + "; Path=/; HttpOnly");

    // Only the path and query of the continue address are kept: whatever host it names,
    // the hand-over stays on this server (and on the loopback interface).
    auto next = UrlCoding::value(query, "continue");
    if (const auto scheme = next.find("://"); scheme != std::string::npos) {
        const auto slash = next.find('/', scheme + 3);
        next = slash == std::string::npos ? "/" : next.substr(slash);
    }
    // Anything not starting with a single slash, such as "//other" or a relative path, falls back
    // to "/".
    if (next.empty() || next[0] != '/' || next.rfind("//", 0) == 0)
        next = "/";
    response.set_redirect(m_state.baseUrl() + next, 302);
}

} // namespace sim
