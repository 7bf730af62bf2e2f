/*
 * Serves every route of the simulated service from one loopback httplib server whose catch-all
 * handlers all call Impl::dispatch. Dispatch logs the request, answers the "/_sim/" control routes
 * itself, waits on held prefixes, drips matching paths, and hands the rest to one service object
 * per host. The constructor reads the resource tables and builds a shared ServiceState and those
 * services. If the tables cannot be read, setupError is kept and start returns it. The public
 * control methods mirror the control routes and do nothing when no state exists. Catalogue reads
 * take a shared lock and writes a unique lock on the state's catalogue mutex.
 */
#include "tools/kinora-sim/Server.h"

#include "tools/kinora-sim/AccountService.h"
#include "tools/kinora-sim/AppsList.h"
#include "tools/kinora-sim/FeedService.h"
#include "tools/kinora-sim/MediaService.h"
#include "tools/kinora-sim/MobileSite.h"
#include "tools/kinora-sim/ServiceState.h"
#include "tools/kinora-sim/StreamFormats.h"
#include "tools/kinora-sim/SuggestionService.h"
#include "tools/kinora-sim/ThumbnailService.h"
#include "tools/kinora-sim/UrlCoding.h"
#include "tools/kinora-sim/VideoInfoService.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <thread>

namespace sim {

namespace {

// Longer paths get 414 from the pre-routing handler before any route regex runs.
constexpr std::size_t kMaxPathLength = 2048;
// Passed to set_payload_max_length, so a larger request body is refused by httplib before dispatch
// sees it.
constexpr std::size_t kMaxBodyLength = 1024 * 1024;

// Precedence: the option, then a non-empty KINORA_RESOURCES, then the compile-time default; an
// environment variable set to an empty string counts as unset.
std::filesystem::path resourceDirectory(const ServerOptions& options)
{
    if (!options.dataDirectory.empty())
        return options.dataDirectory;
    if (const char* fromEnvironment = std::getenv("KINORA_RESOURCES"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return KINORA_SIM_DEFAULT_RESOURCES;
}

bool startsWith(const std::string& text, std::string_view prefix)
{
    // rfind from position 0 can only match at the start, so this tests the prefix without scanning
    // the whole text.
    return text.rfind(prefix, 0) == 0;
}

void sendJson(httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    // The replace error handler turns invalid UTF-8, such as echoed request bodies, into U+FFFD
    // instead of making dump throw.
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json; charset=utf-8");
}

// Reads a fault mode from a control request's JSON object.
std::optional<FaultMode> faultFromJson(const nlohmann::json& json)
{
    // A body that failed to parse arrives as a discarded value, which is not an object, so it ends
    // here as a 400.
    if (!json.is_object())
        return std::nullopt;
    FaultMode mode;
    // An absent key leaves the field at its FaultMode default and passes; a present key must be a
    // non-negative integer, so -1, 2.5 or "10" fail the whole request.
    auto count = [&](const char* key, auto& field) {
        if (!json.contains(key))
            return true;
        if (!json[key].is_number_unsigned())
            return false;
        field = json[key].template get<std::uint64_t>();
        return true;
    };
    // Read into optionals so that an absent status or times can be told apart from a given one.
    std::optional<std::uint64_t> status, times;
    if (!count("closeAfterBytes", mode.closeAfterBytes) || !count("throttleBytesPerSecond", mode.throttleBytesPerSecond)
        || !count("holdAfterBytes", mode.holdAfterBytes) || !count("status", status) || !count("times", times))
        return std::nullopt;
    if (json.contains("ignoreRange")) {
        if (!json["ignoreRange"].is_boolean())
            return std::nullopt;
        mode.ignoreRange = json["ignoreRange"].get<bool>();
    }
    // Status 0 or absent means no error answer; otherwise it must be 400 to 599, so 503 passes and
    // 302 is refused.
    if (status && *status != 0 && (*status < 400 || *status > 599))
        return std::nullopt;
    mode.status = static_cast<int>(status.value_or(0));
    // Capped before narrowing to int, so times 10^12 becomes 1,000,000 instead of overflowing.
    if (times)
        mode.times = static_cast<int>(std::min<std::uint64_t>(*times, 1'000'000));
    return mode;
}

} // namespace

struct Server::Impl {
    ServerOptions options;
    // Set when the tables cannot be read; state and every service then stay null, which is why
    // each public method checks them.
    std::optional<platform::Error> setupError;
    // Declared before the services that hold references to it, so it is destroyed after them.
    std::unique_ptr<ServiceState> state;
    std::unique_ptr<FeedService> feeds;
    std::unique_ptr<VideoInfoService> videoInfo;
    std::unique_ptr<MediaService> media;
    std::unique_ptr<ThumbnailService> thumbnails;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<MobileSite> mobile;
    std::unique_ptr<SuggestionService> suggestions;
    std::unique_ptr<AppsList> apps;

    // Null whenever the server is not running; start and stop use it as the running flag.
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    // Set by the serving thread once listen_after_bind returns, so start stops waiting even when
    // listening fails at once.
    std::atomic<bool> listenReturned { false };
    std::uint16_t port { 0 };

    void record(const httplib::Request& request)
    {
        if (startsWith(request.path, "/_sim/"))
            return;
        RecordedRequest recorded;
        recorded.method = request.method;
        recorded.path = request.path;
        const auto mark = request.target.find('?');
        // request.path has no query, so the query is cut from the raw target and stays
        // percent-encoded.
        recorded.query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
        for (const auto& [name, value] : request.headers)
            recorded.headers.emplace_back(name, value);
        // Copied whole; RequestLog::add trims it.
        recorded.body = request.body;
        state->requestLog().add(std::move(recorded));
    }

    void dispatch(const httplib::Request& request, httplib::Response& response)
    {
        // Logged before holds and drips, so a request that never gets an answer still shows in the
        // log.
        record(request);
        const auto& path = request.path;
        const auto& method = request.method;
        const bool get = method == "GET" || method == "HEAD";
        // Control routes come before the hold check, so a hold on the prefix "/" cannot block the
        // request that would release it.
        if (startsWith(path, "/_sim/"))
            return control(request, response);
        // Blocks this worker until the prefix is released or stopping is set.
        state->heldAnswers().waitIfHeld(path, [this] { return state->stopping(); });
        // A matching drip prefix wins over every service route, including GET handlers.
        if (state->drips().matches(path))
            return drip(response);
        // Feed paths with any other method, such as PUT, fall through to the 404 below.
        if (startsWith(path, "/feeds/api/")) {
            if (get)
                return feeds->get(request, response);
            if (method == "POST")
                return feeds->post(request, response);
            if (method == "DELETE")
                return feeds->remove(request, response);
        } else if (get) {
            if (path == "/get_video_info")
                return videoInfo->get(request, response);
            if (path == "/videoplayback")
                return media->get(request, response);
            if (startsWith(path, "/vi/") || startsWith(path, "/i/"))
                return thumbnails->get(request, response);
            if (startsWith(path, "/hostile/"))
                return thumbnails->hostile(request, response);
            if (path == "/complete/search")
                return suggestions->get(request, response);
            if (path == "/more/apps.plist")
                return apps->list(request, response);
            if (startsWith(path, "/more/icons/"))
                return apps->icon(request, response);
            if (startsWith(path, "/more/apps/"))
                return apps->page(request, response);
            if (path == "/o/oauth2/auth" || path == "/o/oauth2/v2/auth")
                return accounts->authorize(request, response);
            if (path == "/o/oauth2/revoke")
                return accounts->revoke(request, response);
            if (path == "/ServiceLogin")
                return accounts->serviceLogin(request, response);
            if (path == "/signin" || path == "/signin_passive")
                return mobile->signIn(request, response);
            if (path == "/watch")
                return mobile->watch(request, response);
            if (path == "/")
                return mobile->root(request, response);
        } else if (method == "POST") {
            // POST revoke and GET revoke both go to the same handler.
            if (path == "/o/oauth2/token" || path == "/token")
                return accounts->token(request, response);
            if (path == "/o/oauth2/revoke" || path == "/revoke")
                return accounts->revoke(request, response);
        }
        response.status = 404;
        response.set_content("Not found\n", "text/plain");
    }

    // Headers at once, then a byte now and then until the drips are released or the
    // server stops (a client that hangs up ends it too).
    void drip(httplib::Response& response)
    {
        // Captured when the answer starts, so the provider waits against that generation rather
        // than whatever generation is current later.
        const auto generation = state->drips().generation();
        response.status = 200;
        response.set_chunked_content_provider("text/plain", [this, generation](std::size_t, httplib::DataSink& sink) {
            // Returning false when the client is gone makes httplib abort the connection.
            if (!sink.write(".", 1))
                return false;
            // Released or stopping: the chunked body is ended normally after the "." already sent.
            if (!state->drips().waitForNextByte(generation, [this] { return state->stopping(); }))
                sink.done();
            return true;
        });
    }

    void control(const httplib::Request& request, httplib::Response& response)
    {
        const auto& path = request.path;
        const auto& method = request.method;
        const auto mark = request.target.find('?');
        // Control routes read parameters from the raw, still percent-encoded query through
        // UrlCoding::value.
        const auto query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
        if (path == "/_sim/reset" && method == "POST") {
            reset();
            return sendJson(response, 200, { { "reset", true } });
        }
        if (path == "/_sim/requests" && method == "GET") {
            auto list = nlohmann::json::array();
            for (const auto& entry : state->requestLog().entries()) {
                auto headers = nlohmann::json::array();
                // Each header becomes a two-element array [name, value], in recorded order.
                for (const auto& [name, value] : entry.headers)
                    headers.push_back({ name, value });
                list.push_back({ { "method", entry.method }, { "path", entry.path }, { "query", entry.query }, { "headers", headers }, { "body", entry.body } });
            }
            return sendJson(response, 200, list);
        }
        if (path == "/_sim/requests" && method == "DELETE") {
            state->requestLog().clear();
            return sendJson(response, 200, nlohmann::json::object());
        }
        if (path == "/_sim/faults" && method == "POST") {
            // Parsing without exceptions, so bad JSON becomes a discarded value and is refused by
            // faultFromJson.
            const auto json = nlohmann::json::parse(request.body, nullptr, false);
            const auto mode = faultFromJson(json);
            if (!mode)
                return sendJson(response, 400, { { "error", "expected {video?, ignoreRange, closeAfterBytes, throttleBytesPerSecond, holdAfterBytes, status, times}" } });
            // A "video" that is not a string leaves the fault global.
            if (json.contains("video") && json["video"].is_string())
                state->faults().set(json["video"].get<std::string>(), *mode);
            else
                state->faults().setGlobal(*mode);
            return sendJson(response, 200, { { "fault", true } });
        }
        if (path == "/_sim/release" && method == "POST") {
            // An empty body is taken as {}, which releases every video's held streams.
            const auto json = request.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(request.body, nullptr, false);
            if (!json.is_object() || (json.contains("video") && !json["video"].is_string()))
                return sendJson(response, 400, { { "error", "expected {video?}" } });
            if (json.contains("video"))
                state->faults().release(json["video"].get<std::string>());
            else
                state->faults().releaseAll();
            return sendJson(response, 200, nlohmann::json::object());
        }
        if (path == "/_sim/held" && method == "GET") {
            const auto video = UrlCoding::value(query, "video");
            return sendJson(response, 200, { { "video", video }, { "held", state->faults().heldCount(video) } });
        }
        if (path == "/_sim/drip" && method == "POST") {
            const auto prefix = UrlCoding::value(query, "path");
            // The prefix must be absolute: "?path=/feeds" is accepted, "?path=feeds" gets 400.
            if (prefix.empty() || !startsWith(prefix, "/"))
                return sendJson(response, 400, { { "error", "expected ?path=/PREFIX" } });
            state->drips().add(prefix);
            return sendJson(response, 200, { { "drip", prefix } });
        }
        if (path == "/_sim/hold" && method == "POST") {
            const auto prefix = UrlCoding::value(query, "path");
            if (prefix.empty() || !startsWith(prefix, "/"))
                return sendJson(response, 400, { { "error", "expected ?path=/PREFIX" } });
            state->heldAnswers().hold(prefix);
            return sendJson(response, 200, { { "hold", prefix } });
        }
        if (path == "/_sim/hold" && method == "DELETE") {
            state->heldAnswers().release();
            return sendJson(response, 200, nlohmann::json::object());
        }
        if (path == "/_sim/drip" && method == "DELETE") {
            state->drips().release();
            return sendJson(response, 200, nlohmann::json::object());
        }
        if (path == "/_sim/faults" && method == "DELETE") {
            state->faults().clear();
            return sendJson(response, 200, nlohmann::json::object());
        }
        if (path == "/_sim/token" && method == "POST") {
            auto user = UrlCoding::value(query, "user");
            {
                // Shared lock only while the user is resolved and checked; it is released before
                // the token is issued.
                std::shared_lock lock(state->catalogueMutex());
                if (user.empty())
                    user = state->catalogue().defaultUser();
                if (!state->catalogue().user(user))
                    return sendJson(response, 404, { { "error", "unknown user" } });
            }
            const auto grant = state->tokens().issue(user);
            return sendJson(response, 200, { { "access_token", grant.accessToken }, { "refresh_token", grant.refreshToken }, { "user", user } });
        }
        if (path == "/_sim/expire" && method == "POST") {
            const auto token = UrlCoding::value(query, "token");
            // Without a token parameter every token is expired.
            if (token.empty())
                state->tokens().expireAll();
            else
                state->tokens().expire(token);
            return sendJson(response, 200, nlohmann::json::object());
        }
        if (path == "/_sim/stream-size" && method == "POST") {
            const auto json = nlohmann::json::parse(request.body, nullptr, false);
            // bytes must be a non-negative integer above zero, so 0 or -5 give 400.
            if (!json.is_object() || !json.contains("video") || !json["video"].is_string() || !json.contains("itag") || !json["itag"].is_number_integer()
                || !json.contains("bytes") || !json["bytes"].is_number_unsigned() || json["bytes"].get<std::uint64_t>() == 0)
                return sendJson(response, 400, { { "error", "expected {video, itag, bytes}" } });
            // Unique lock because setStreamSize changes the catalogue while other workers may be
            // reading it.
            std::unique_lock lock(state->catalogueMutex());
            if (!state->catalogue().setStreamSize(json["video"].get<std::string>(), json["itag"].get<int>(), json["bytes"].get<std::uint64_t>()))
                return sendJson(response, 404, { { "error", "no such stream" } });
            return sendJson(response, 200, nlohmann::json::object());
        }
        if (path == "/_sim/catalogue" && method == "GET")
            return sendJson(response, 200, summary());
        sendJson(response, 404, { { "error", "unknown control route" } });
    }

    // Counts and one example of each kind of video, so tests and demos need not search.
    nlohmann::json summary()
    {
        std::shared_lock lock(state->catalogueMutex());
        const auto& catalogue = state->catalogue();
        nlohmann::json examples = nlohmann::json::object();
        // Keeps only the first video found for each key; later ones are ignored.
        auto note = [&](const char* key, const std::string& id) {
            if (!examples.contains(key))
                examples[key] = id;
        };
        for (const auto& video : catalogue.videos()) {
            // Movies are skipped here; they are counted per genre below.
            if (video.isMovie())
                continue;
            switch (video.playability) {
            case Playability::Normal: note("playable", video.id); break;
            case Playability::Fails: note("fails", video.id); break;
            case Playability::MapLast: note("mapLast", video.id); break;
            case Playability::UnsupportedOnly: note("unsupportedOnly", video.id); break;
            }
        }
        auto genres = nlohmann::json::array();
        for (const auto& genre : catalogue.genres())
            genres.push_back({ { "code", genre.code }, { "name", genre.name }, { "movies", catalogue.movies(genre.code).size() } });
        return {
            { "seed", catalogue.seed() },
            { "defaultUser", catalogue.defaultUser() },
            { "videos", catalogue.videos().size() },
            { "users", catalogue.users().size() },
            { "examples", examples },
            { "genres", genres },
        };
    }

    void reset()
    {
        // The drip and held-answer releases free workers blocked in earlier answers; the apps
        // answer goes back to the list.
        state->resetCatalogue();
        state->faults().clear();
        state->drips().release();
        state->heldAnswers().release();
        state->requestLog().clear();
        state->tokens().clear();
        state->resetPictures();
        // apps is null when setup failed, even though reset is only reached with a state.
        if (apps)
            apps->setAnswer(AppsListAnswer::List);
    }
};

Server::Server(std::uint64_t seed)
    : Server([seed] {
        ServerOptions options;
        options.seed = seed;
        return options;
    }())
{
}

Server::Server(ServerOptions options)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->options = std::move(options);
    auto tables = Catalogue::readTables(resourceDirectory(m_impl->options));
    // On failure the constructor returns early with only options and setupError set; start reports
    // that error.
    if (!tables) {
        m_impl->setupError = tables.error();
        return;
    }
    auto& impl = *m_impl;
    impl.state = std::make_unique<ServiceState>(impl.options.seed, std::move(*tables));
    // Each service gets a reference to this state; the clip cache is installed only when a cache
    // directory is given.
    impl.state->setRealMediaForAll(impl.options.realMedia);
    if (!impl.options.mediaCacheDirectory.empty())
        impl.state->setClips(std::make_unique<MediaClips>(impl.options.mediaCacheDirectory));
    impl.feeds = std::make_unique<FeedService>(*impl.state);
    impl.videoInfo = std::make_unique<VideoInfoService>(*impl.state);
    impl.media = std::make_unique<MediaService>(*impl.state);
    impl.thumbnails = std::make_unique<ThumbnailService>(*impl.state);
    impl.accounts = std::make_unique<AccountService>(*impl.state);
    impl.mobile = std::make_unique<MobileSite>(*impl.state);
    impl.suggestions = std::make_unique<SuggestionService>(*impl.state);
    impl.apps = std::make_unique<AppsList>(*impl.state);
}

Server::~Server()
{
    stop();
}

platform::Status Server::start(std::uint16_t port)
{
    auto& impl = *m_impl;
    if (impl.setupError)
        return *impl.setupError;
    // A second start while http exists is refused with code 4 instead of binding again.
    if (impl.http)
        return platform::Error("kinora-sim", 4, "the server is already running");

    auto http = std::make_unique<httplib::Server>();
    // At least two workers, so one held or dripping answer cannot occupy the only worker that a
    // release request needs.
    const auto threads = std::max<std::size_t>(impl.options.threads, 2);
    http->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http->set_payload_max_length(kMaxBodyLength);
    // A keep-alive of one second frees an idle connection's worker quickly; read and write time
    // out after ten seconds.
    http->set_keep_alive_timeout(1);
    http->set_read_timeout(10);
    http->set_write_timeout(10);
    // Any exception thrown by a handler becomes a plain 500 answer.
    http->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("Internal error\n", "text/plain");
    });
    // Long paths are refused before any pattern is matched against them.
    http->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (request.path.size() <= kMaxPathLength)
            return httplib::Server::HandlerResponse::Unhandled;
        response.status = 414;
        response.set_content("URI too long\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    // Captures impl by reference; Impl outlives http because http is one of its members and is
    // reset in stop.
    auto handler = [&impl](const httplib::Request& request, httplib::Response& response) { impl.dispatch(request, response); };
    // All methods are sent to dispatch with a catch-all pattern; dispatch does the real routing.
    // httplib serves HEAD through the Get handler.
    http->Get("/.*", handler);
    http->Post("/.*", handler);
    http->Put("/.*", handler);
    http->Delete("/.*", handler);
    http->Patch("/.*", handler);
    http->Options("/.*", handler);

    int bound = -1;
    // bind_to_any_port returns the chosen port or -1; bind_to_port returns only success, so the
    // requested port is kept.
    if (port == 0)
        bound = http->bind_to_any_port("127.0.0.1");
    else if (http->bind_to_port("127.0.0.1", port))
        bound = port;
    if (bound <= 0)
        return platform::Error("kinora-sim", 5, "cannot bind 127.0.0.1:" + std::to_string(port));

    impl.port = static_cast<std::uint16_t>(bound);
    impl.state->setBaseUrl("http://127.0.0.1:" + std::to_string(bound));
    impl.state->setStopping(false);
    impl.listenReturned = false;
    impl.http = std::move(http);
    // listen_after_bind blocks this thread until stop.
    impl.thread = std::thread([&impl, server = impl.http.get()] {
        server->listen_after_bind();
        impl.listenReturned = true;
    });
    // stop() only works once the accept loop runs; the socket already queues connections.
    while (!impl.http->is_running() && !impl.listenReturned)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return platform::success();
}

void Server::stop()
{
    auto& impl = *m_impl;
    if (!impl.http)
        return;
    // Stopping is set and drips and holds are released before http->stop, so workers waiting in
    // them wake up; otherwise the serving thread could not finish and join would wait on them.
    impl.state->setStopping(true);
    impl.state->drips().release();
    impl.state->heldAnswers().release();
    impl.http->stop();
    if (impl.thread.joinable())
        impl.thread.join();
    impl.http.reset();
    // Cleared again so that a later start begins with stopping false.
    impl.state->setStopping(false);
}

bool Server::isRunning() const
{
    return m_impl->http && m_impl->http->is_running();
}

std::uint16_t Server::port() const
{
    return m_impl->port;
}

std::string Server::baseUrl() const
{
    return m_impl->state ? m_impl->state->baseUrl() : std::string();
}

void Server::reset()
{
    if (m_impl->state)
        m_impl->reset();
}

void Server::changePicture(const std::string& owner)
{
    if (m_impl->state)
        m_impl->state->changePicture(owner);
}

void Server::setFault(const std::string& videoId, FaultMode mode)
{
    if (m_impl->state)
        m_impl->state->faults().set(videoId, mode);
}

void Server::setGlobalFault(FaultMode mode)
{
    if (m_impl->state)
        m_impl->state->faults().setGlobal(mode);
}

void Server::dripAnswers(const std::string& pathPrefix)
{
    if (m_impl->state)
        m_impl->state->drips().add(pathPrefix);
}

void Server::holdAnswers(const std::string& pathPrefix)
{
    if (m_impl->state)
        m_impl->state->heldAnswers().hold(pathPrefix);
}

void Server::releaseHeldAnswers()
{
    if (m_impl->state)
        m_impl->state->heldAnswers().release();
}

std::size_t Server::heldAnswerCount() const
{
    return m_impl->state ? m_impl->state->heldAnswers().waitingCount() : 0;
}

void Server::releaseDrips()
{
    if (m_impl->state)
        m_impl->state->drips().release();
}

void Server::setAppsListAnswer(AppsListAnswer answer)
{
    if (m_impl->apps)
        m_impl->apps->setAnswer(answer);
}

void Server::clearFaults()
{
    if (m_impl->state)
        m_impl->state->faults().clear();
}

void Server::releaseHeld(const std::string& videoId)
{
    if (m_impl->state)
        m_impl->state->faults().release(videoId);
}

void Server::releaseAllHeld()
{
    if (m_impl->state)
        m_impl->state->faults().releaseAll();
}

std::size_t Server::heldCount(const std::string& videoId) const
{
    return m_impl->state ? m_impl->state->faults().heldCount(videoId) : 0;
}

std::vector<RecordedRequest> Server::requests() const
{
    return m_impl->state ? m_impl->state->requestLog().entries() : std::vector<RecordedRequest> {};
}

void Server::clearRequests()
{
    if (m_impl->state)
        m_impl->state->requestLog().clear();
}

std::string Server::issueAccessToken(const std::string& user)
{
    if (!m_impl->state)
        return {};
    // Unlike the "/_sim/token" route, the account name is not looked up in the catalogue here.
    return m_impl->state->tokens().issue(user.empty() ? defaultUser() : user).accessToken;
}

void Server::expireAccessToken(const std::string& token)
{
    if (m_impl->state)
        m_impl->state->tokens().expire(token);
}

void Server::expireAllTokens()
{
    if (m_impl->state)
        m_impl->state->tokens().expireAll();
}

void Server::withCatalogue(const std::function<void(const Catalogue&)>& reader) const
{
    if (!m_impl->state)
        return;
    // The shared lock lasts for the whole reader call, so writers such as setStreamSize wait until
    // it returns.
    std::shared_lock lock(m_impl->state->catalogueMutex());
    reader(m_impl->state->catalogue());
}

std::string Server::defaultUser() const
{
    std::string user;
    // Stays empty when setup failed, because withCatalogue then calls nothing.
    withCatalogue([&](const Catalogue& catalogue) { user = catalogue.defaultUser(); });
    return user;
}

bool Server::setRealMedia(const std::string& videoId, int durationSeconds)
{
    if (!m_impl->state)
        return false;
    std::unique_lock lock(m_impl->state->catalogueMutex());
    return m_impl->state->catalogue().setRealMedia(videoId, durationSeconds);
}

bool Server::setStreamSize(const std::string& videoId, int itag, std::uint64_t bytes)
{
    // Zero bytes is refused here as on the "/_sim/stream-size" route.
    if (!m_impl->state || bytes == 0)
        return false;
    std::unique_lock lock(m_impl->state->catalogueMutex());
    return m_impl->state->catalogue().setStreamSize(videoId, itag, bytes);
}

std::string Server::streamUrl(const std::string& videoId, int itag) const
{
    if (!m_impl->state)
        return {};
    return StreamFormats::signedUrl(m_impl->state->baseUrl(), m_impl->state->signatureSecret(), videoId, itag);
}

std::string Server::streamBytes(const std::string& videoId, int itag, std::uint64_t offset, std::size_t length) const
{
    if (!m_impl->state)
        return {};
    // A real clip is cut from its bytes: with 12 bytes, offset 10 and length 4 give 2 bytes, and
    // offset 12 gives none.
    if (const auto content = MediaService::streamContent(*m_impl->state, videoId, itag); content.clip) {
        if (offset >= content.clip->size())
            return {};
        return content.clip->substr(static_cast<std::size_t>(offset), length);
    }
    std::string bytes(length, '\0');
    // Without a clip, the bytes are generated from a key built from the signature secret, video
    // and itag, so the same offset always yields the same bytes.
    StreamFormats::fill(StreamFormats::contentKey(m_impl->state->signatureSecret(), videoId, itag), offset, bytes.data(), length);
    return bytes;
}

} // namespace sim
