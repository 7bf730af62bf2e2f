#include "cache/YCVideoDownloadOperation.h"

#include "cache/KNVideo.h"
#include "core/VideoID.h"
#include "cache/YCContentURLFetchService.h"
#include "cache/YCVideoDownloadService.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpSession.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kinora {

namespace {

struct ContentTypeExtension {
    const char* mimeType;
    const char* extension;
};

constexpr ContentTypeExtension kContentTypes[] = {
    { "video/mp4", "mp4" },
    { "video/3gp", "3gp" },
    { "video/3gpp", "3gpp" },
    { "video/mov", "mov" },
    { "video/m4v", "m4v" },
    { "video/mpeg", "mpeg" },
};

// Owns a file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // Closes, reporting the error close() gives (a delayed write error on some file systems).
    int close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 ? ::close(fd) : 0;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd { -1 };
};

platform::Error fileError(long code, const std::string& what, int error)
{
    return platform::Error(kCacheErrorDomain, code, what + ": " + std::strerror(error));
}

enum FileErrorCode : long { kWriteFailed = 10, kShortBody = 11, kRangeMismatch = 12, kMoveFailed = 13, kNoTemporaryFile = 14, kEmptyAnswer = 15 };

platform::Error emptyAnswerError()
{
    return platform::Error(kCacheErrorDomain, kEmptyAnswer, "The media host sent an empty answer instead of the video.");
}

// The bytes written between two starts of the disk's writeback.
constexpr std::int64_t kWritebackBytes = 8 * 1024 * 1024;

// The longest refusal text read for the service's own words.
constexpr std::size_t kLongestRefusalMessage = 1024;

std::int64_t fileSize(const std::filesystem::path& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return static_cast<std::int64_t>(status.st_size);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The media type of an answer without its parameters, in lower case.
std::string mimeTypeOf(const platform::net::HttpResponseHead& head)
{
    const std::string type = head.headers.value("Content-Type");
    return lowercase(std::string(trim(std::string_view(type).substr(0, type.find(';')))));
}

// Whether an answer carries a media stream rather than a page of the server (an error
// page, a captive portal's sign-in page). An answer without a type is given the benefit
// of the doubt.
bool isMediaType(const std::string& mimeType)
{
    return mimeType.empty() || mimeType.starts_with("video/") || mimeType.starts_with("audio/") || mimeType == "application/octet-stream";
}

std::optional<std::int64_t> parseNumber(std::string_view text)
{
    text = trim(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || text.empty())
        return std::nullopt;
    return value;
}

struct ContentRange {
    std::optional<std::int64_t> first; // none for "bytes */total"
    std::optional<std::int64_t> last;
    std::optional<std::int64_t> total; // none for "/*"
};

// "bytes first-last/total", "bytes first-last/*" or "bytes */total".
std::optional<ContentRange> parseContentRange(std::string_view text)
{
    text = trim(text);
    if (!text.starts_with("bytes "))
        return std::nullopt;
    text = trim(text.substr(6));
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    ContentRange range;
    const auto span = trim(text.substr(0, slash));
    const auto total = trim(text.substr(slash + 1));
    if (total != "*") {
        range.total = parseNumber(total);
        if (!range.total)
            return std::nullopt;
    }
    if (span == "*")
        return range.total ? std::optional<ContentRange>(range) : std::nullopt;
    const auto dash = span.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    range.first = parseNumber(span.substr(0, dash));
    range.last = parseNumber(span.substr(dash + 1));
    if (!range.first || !range.last || *range.last < *range.first || (range.total && *range.last >= *range.total))
        return std::nullopt;
    return range;
}

bool markExcludedFromBackup(const std::filesystem::path& file)
{
    return platform::addSkipBackupAttribute(file);
}

std::string randomToken()
{
    // Letters and digits only, since the token is part of a file name.
    std::random_device device;
    return std::to_string(static_cast<std::uint32_t>(device()));
}

// A token made the way older stores made them: the decimal text of a signed 32-bit
// number, which may carry a minus sign. Their partial files are named the same way.
bool isDecimalToken(std::string_view token)
{
    if (!token.empty() && token.front() == '-')
        token.remove_prefix(1);
    return !token.empty() && token.size() <= 10 && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The video's temporary file, giving it a token first when it has none or one that the
// file-name rule refuses (a negative one from an older store). The bytes an older token's
// file holds move to the new name, so the download still resumes after them.
std::optional<std::filesystem::path> temporaryFileOf(KNVideo& video)
{
    const auto token = video.temp();
    if (!token || !isSafeFileNamePart(*token)) {
        const auto partialDirectory = platform::Directories::current().caches / "videos";
        std::optional<std::filesystem::path> old;
        if (token && isDecimalToken(*token) && isValidVideoID(video.videoID()))
            old = partialDirectory / (video.videoID() + "_" + *token + ".mp4");
        (void)video.setTemp(randomToken());
        const auto fresh = video.tempPath();
        if (old && fresh && *fresh) {
            std::error_code ignored;
            if (!std::filesystem::exists(**fresh, ignored))
                std::filesystem::rename(*old, **fresh, ignored);
        }
    }
    auto path = video.tempPath();
    return path ? *path : std::nullopt;
}

// The first line of a refusal's text, fit for one line of a message.
std::string refusalMessage(std::string_view body)
{
    body = body.substr(0, body.find_first_of("\r\n"));
    std::string line(trim(body));
    for (auto& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return line;
}

} // namespace

// One HTTP transfer of the stream into the temporary file, on the worker thread.
class YCVideoDownloadOperation::Transfer {
public:
    Transfer(YCVideoDownloadOperation& operation, std::string url, std::filesystem::path tempFile)
        : m_operation(operation)
        , m_url(std::move(url))
        , m_tempFile(std::move(tempFile))
        , m_extension(operation.m_extension)
    {
    }

    void run();

private:
    platform::net::StreamAction onResponse(const platform::net::HttpResponseHead&);
    platform::net::StreamAction onData(std::string_view chunk);
    platform::net::StreamAction refuse(const platform::net::HttpResponseHead&, const std::string& mimeType);
    platform::net::StreamAction refuseRange(const std::string& why);
    bool openTemporaryFile(int flags);
    void discardPartialFile();
    void finish();
    std::filesystem::path destination() const
    {
        return m_operation.m_finishedDirectory / (m_operation.m_videoID + "." + m_extension.value_or("mp4"));
    }

    YCVideoDownloadOperation& m_operation;
    const std::string m_url;
    const std::filesystem::path m_tempFile;
    std::optional<std::string> m_extension;

    std::int64_t m_onDisk { 0 };
    bool m_resuming { false };
    std::int64_t m_written { 0 };
    // Where the bytes not yet handed to the disk's writeback start; -1 before the first.
    std::int64_t m_writebackFrom { -1 };
    // The file's length once the body is whole, when the answer says.
    std::optional<std::int64_t> m_expectedLength;
    UniqueFd m_file;
    bool m_stopOrderSeen { false };
    bool m_alreadyComplete { false };
    std::optional<DownloadResponse> m_refusedResponse;
    // A short text refusal is read to the end for the server's own words.
    bool m_readingRefusal { false };
    std::string m_refusalText;
    // A whole-file answer replaces the partial bytes only once its first byte is in, so
    // an empty answer leaves them for the next attempt.
    bool m_truncateOnFirstByte { false };
    std::optional<platform::Error> m_failure;
};

void YCVideoDownloadOperation::Transfer::run()
{
    auto& operation = m_operation;
    m_onDisk = fileSize(m_tempFile);
    // Without a known length a range cannot be trusted to continue the same file.
    m_resuming = m_onDisk > 0 && operation.m_size > 0;

    platform::net::HttpRequest request = platform::net::HttpRequest::get(m_url);
    // Lengths and ranges count the bytes as stored: no compression.
    request.headers.set("Accept-Encoding", "identity");
    if (m_resuming) {
        request.setByteRange(static_cast<std::uint64_t>(m_onDisk));
        m_written = m_onDisk;
        operation.m_writtenBytes = m_written;
        const auto bytes = m_onDisk;
        const auto total = operation.m_size;
        operation.report([bytes, total](auto& delegate, const auto& self) { delegate.didReceiveData(self, bytes, total); });
    }
    // The video is downloading from here on; the operation's own stop orders are flags,
    // so the start report cannot be mistaken for a stop when it arrives late.
    operation.report([url = m_url](auto& delegate, const auto& self) { delegate.downloadStartedWithURL(self, url); });

    platform::net::HttpStreamHandler handler;
    handler.onResponse = [this](const platform::net::HttpResponseHead& head) { return onResponse(head); };
    handler.onData = [this](std::string_view chunk) { return onData(chunk); };
    handler.shouldAbort = [&operation] { return operation.mustStop(); };
    auto result = platform::net::HttpSession::forCurrentThread().performStreaming(request, handler);

    if (m_refusedResponse) {
        m_file.reset();
        m_refusedResponse->message = refusalMessage(m_refusalText);
        operation.report([response = *m_refusedResponse](auto& delegate, const auto& self) { delegate.downloadFailedWithResponse(self, response); });
        return;
    }
    if (m_failure) {
        m_file.reset();
        operation.report([error = *m_failure](auto& delegate, const auto& self) { delegate.downloadFailedWithError(self, error); });
        return;
    }
    if (m_alreadyComplete) {
        finish();
        return;
    }
    if (m_stopOrderSeen || (!result && operation.mustStop())) {
        // Stopped on order: what was written stays for the next attempt; nothing to say.
        m_file.reset();
        return;
    }
    if (!result) {
        m_file.reset();
        operation.report([error = result.error()](auto& delegate, const auto& self) { delegate.downloadFailedWithError(self, error); });
        return;
    }
    if (!m_file) {
        // A whole-file answer without a body: not the stream. The partial bytes stay.
        if (m_truncateOnFirstByte) {
            operation.report([](auto& delegate, const auto& self) { delegate.downloadFailedWithError(self, emptyAnswerError()); });
            return;
        }
        operation.report([response = DownloadResponse { result->head.status, mimeTypeOf(result->head), {} }](auto& delegate, const auto& self) {
            delegate.downloadFailedWithResponse(self, response);
        });
        return;
    }
    if ((m_expectedLength && m_written != *m_expectedLength) || m_written == 0) {
        // The connection ended early without saying so (or nothing came at all): keep
        // the bytes, resume later.
        m_file.reset();
        platform::Error error(kCacheErrorDomain, kShortBody,
            "The download ended after " + std::to_string(m_written) + " of " + (m_expectedLength ? std::to_string(*m_expectedLength) : std::string("?")) + " bytes.");
        operation.report([error](auto& delegate, const auto& self) { delegate.downloadFailedWithError(self, error); });
        return;
    }
    if (operation.shouldCancel()) {
        m_file.reset();
        return;
    }
    finish();
}

platform::net::StreamAction YCVideoDownloadOperation::Transfer::onResponse(const platform::net::HttpResponseHead& head)
{
    using platform::net::StreamAction;
    if (m_operation.mustStop()) {
        m_stopOrderSeen = true;
        return StreamAction::Stop;
    }
    const std::string mimeType = mimeTypeOf(head);
    if (head.status == 200) {
        if (!isMediaType(mimeType))
            return refuse(head, mimeType);
        const auto length = head.headers.get("Content-Length");
        const auto parsed = length ? parseNumber(*length) : std::nullopt;
        if (parsed == 0) {
            m_failure = emptyAnswerError();
            return StreamAction::Stop;
        }
        // The whole file: it replaces whatever partial bytes the file held (the server
        // ignored the range, or none was asked for), so the body is stored exactly once.
        m_truncateOnFirstByte = true;
        m_expectedLength = parsed;
        m_extension = extensionForContentType(mimeType);
        const std::int64_t size = parsed.value_or(-1);
        m_operation.report([size, extension = m_extension](auto& delegate, const auto& self) { delegate.didReceiveFileSize(self, size, extension); });
        return StreamAction::Continue;
    }
    if (head.status == 206) {
        if (!isMediaType(mimeType))
            return refuse(head, mimeType);
        const auto range = parseContentRange(head.headers.value("Content-Range"));
        // Appended bytes must continue the file exactly where it ends, from the same file.
        if (!m_resuming || !range || !range->first || *range->first != m_onDisk)
            return refuseRange("The server sent another part of the file than the one asked for.");
        if (range->total && *range->total != m_operation.m_size)
            return refuseRange("The file on the server has changed since the download began.");
        if (!openTemporaryFile(O_APPEND))
            return StreamAction::Stop;
        if (fileSize(m_tempFile) != m_onDisk)
            return refuseRange("The partial file changed during the download.");
        m_expectedLength = range->total ? *range->total : *range->last + 1;
        return StreamAction::Continue;
    }
    if (head.status == 416 && m_resuming) {
        // Nothing is left to send: the file is whole when the server's length is what is
        // on disk (the last attempt ended between the last byte and the rename).
        const auto range = parseContentRange(head.headers.value("Content-Range"));
        if (range && !range->first && range->total && *range->total == m_onDisk && m_onDisk == m_operation.m_size) {
            if (openTemporaryFile(O_APPEND)) {
                m_written = m_onDisk;
                m_alreadyComplete = true;
            }
            return StreamAction::Stop;
        }
        discardPartialFile();
        return refuse(head, mimeType);
    }
    return refuse(head, mimeType);
}

platform::net::StreamAction YCVideoDownloadOperation::Transfer::onData(std::string_view chunk)
{
    using platform::net::StreamAction;
    if (m_operation.mustStop()) {
        m_stopOrderSeen = true;
        return StreamAction::Stop;
    }
    if (m_readingRefusal) {
        m_refusalText.append(chunk.substr(0, kLongestRefusalMessage - std::min(kLongestRefusalMessage, m_refusalText.size())));
        return m_refusalText.size() < kLongestRefusalMessage ? StreamAction::Continue : StreamAction::Stop;
    }
    if (!m_file && m_truncateOnFirstByte) {
        if (!openTemporaryFile(O_TRUNC))
            return StreamAction::Stop;
        m_written = 0;
        m_operation.m_writtenBytes = 0;
        m_operation.m_progressVideo->setBytesWrtten(0);
    }
    if (!m_file)
        return StreamAction::Stop;
    if (m_writebackFrom < 0)
        m_writebackFrom = m_written;
    if (!writeAll(m_file.get(), chunk)) {
        // A full disk or a failing device: the download fails instead of counting bytes
        // that are not there. What reached the file stays and is resumed after.
        m_failure = fileError(kWriteFailed, "Cannot write " + m_tempFile.filename().string(), errno);
        return StreamAction::Stop;
    }
    m_written += static_cast<std::int64_t>(chunk.size());
    m_operation.m_writtenBytes = m_written;
    m_operation.m_progressVideo->setBytesWrtten(m_written);
    if (m_written - m_writebackFrom >= kWritebackBytes) {
        // Starts writing what came so far to the disk without waiting for it, so the flush
        // before the rename finds little left to do and the transfer and the disk work
        // side by side instead of one after the other. Only a hint: errors do not matter
        // here, the flush at the end reports them.
        (void)::sync_file_range(m_file.get(), m_writebackFrom, m_written - m_writebackFrom, SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = m_written;
    }
    return StreamAction::Continue;
}

platform::net::StreamAction YCVideoDownloadOperation::Transfer::refuse(const platform::net::HttpResponseHead& head, const std::string& mimeType)
{
    m_refusedResponse = DownloadResponse { head.status, mimeType, {} };
    // A short plain-text refusal ("Invalid signature") carries the server's own words.
    const auto length = head.headers.get("Content-Length");
    const auto parsed = length ? parseNumber(*length) : std::nullopt;
    m_readingRefusal = mimeType == "text/plain" && (!parsed || *parsed <= static_cast<std::int64_t>(kLongestRefusalMessage));
    return m_readingRefusal ? platform::net::StreamAction::Continue : platform::net::StreamAction::Stop;
}

platform::net::StreamAction YCVideoDownloadOperation::Transfer::refuseRange(const std::string& why)
{
    m_file.reset();
    // The partial bytes cannot be continued from this server's answers; the next attempt
    // asks for the whole file.
    discardPartialFile();
    m_failure = platform::Error(kCacheErrorDomain, kRangeMismatch, why);
    return platform::net::StreamAction::Stop;
}

bool YCVideoDownloadOperation::Transfer::openTemporaryFile(int flags)
{
    std::error_code ignored;
    std::filesystem::create_directories(m_tempFile.parent_path(), ignored);
    m_file = UniqueFd(::open(m_tempFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644));
    if (!m_file) {
        m_failure = fileError(kWriteFailed, "Cannot open " + m_tempFile.filename().string(), errno);
        return false;
    }
    return true;
}

void YCVideoDownloadOperation::Transfer::discardPartialFile()
{
    if (::truncate(m_tempFile.c_str(), 0) == 0)
        m_operation.m_progressVideo->setBytesWrtten(0);
}

void YCVideoDownloadOperation::Transfer::finish()
{
    auto fail = [this](platform::Error error) {
        m_file.reset();
        m_operation.report([error = std::move(error)](auto& delegate, const auto& self) { delegate.downloadFailedWithError(self, error); });
    };
    // Every byte reaches the disk before the file takes its finished name, so a crash
    // never leaves a finished name on a file with a hole in it.
    if (::fsync(m_file.get()) != 0)
        return fail(fileError(kWriteFailed, "Cannot write " + m_tempFile.filename().string(), errno));
    if (m_file.close() != 0)
        return fail(fileError(kWriteFailed, "Cannot write " + m_tempFile.filename().string(), errno));

    const auto destination = this->destination();
    const auto directory = destination.parent_path();
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    if (::rename(m_tempFile.c_str(), destination.c_str()) != 0) {
        if (errno != EXDEV)
            return fail(fileError(kMoveFailed, "Cannot move the download to " + destination.filename().string(), errno));
        // Documents and Caches on different file systems: copy into the finished
        // directory under a hidden name, flush it, then rename it into place.
        const auto staging = directory / ("." + m_operation.m_videoID + ".moving");
        std::error_code error;
        std::filesystem::copy_file(m_tempFile, staging, std::filesystem::copy_options::overwrite_existing, error);
        UniqueFd copy(error ? -1 : ::open(staging.c_str(), O_WRONLY | O_CLOEXEC));
        if (error || !copy || ::fsync(copy.get()) != 0 || copy.close() != 0 || ::rename(staging.c_str(), destination.c_str()) != 0) {
            const int cause = error ? error.value() : errno;
            std::filesystem::remove(staging, ignored);
            return fail(fileError(kMoveFailed, "Cannot move the download to " + destination.filename().string(), cause));
        }
        std::filesystem::remove(m_tempFile, ignored);
    }
    if (auto synced = platform::syncDirectory(directory); !synced)
        return fail(synced.error());
    markExcludedFromBackup(destination);
    m_operation.report([destination](auto& delegate, const auto& self) { delegate.downloadFinishedToPath(self, destination); });
}

// The operation.

YCVideoDownloadOperation::YCVideoDownloadOperation(const std::shared_ptr<KNVideo>& video, std::weak_ptr<KNVideoDownloadOperationDelegate> delegate)
    : DownloadOperation(video)
    , m_delegate(std::move(delegate))
    , m_videoID(video->videoID())
    , m_size(video->size())
    , m_extension(video->extension())
    , m_tempFilePath(temporaryFileOf(*video))
    , m_finishedDirectory(platform::Directories::current().documents / "videos")
    , m_progressVideo(video)
{
}

std::shared_ptr<YCVideoDownloadOperation> YCVideoDownloadOperation::create(const std::shared_ptr<KNVideo>& video, std::weak_ptr<KNVideoDownloadOperationDelegate> delegate)
{
    if (!video)
        return nullptr;
    return std::shared_ptr<YCVideoDownloadOperation>(new YCVideoDownloadOperation(video, std::move(delegate)));
}

YCVideoDownloadOperation::~YCVideoDownloadOperation() = default;

std::int64_t YCVideoDownloadOperation::startPosition()
{
    if (!m_startPosition || *m_startPosition == 0)
        m_startPosition = m_tempFilePath ? fileSize(*m_tempFilePath) : 0;
    return *m_startPosition;
}

std::filesystem::path YCVideoDownloadOperation::destFilePath() const
{
    return m_finishedDirectory / (m_videoID + "." + m_extension.value_or("mp4"));
}

std::optional<std::string> YCVideoDownloadOperation::URL() const
{
    std::lock_guard lock(m_mutex);
    return m_url;
}

std::optional<std::string> YCVideoDownloadOperation::extensionForContentType(const std::string& mimeType)
{
    for (const auto& entry : kContentTypes) {
        if (mimeType == entry.mimeType)
            return std::string(entry.extension);
    }
    return std::nullopt;
}

void YCVideoDownloadOperation::deleteFileAtPath(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

bool YCVideoDownloadOperation::mustStop() const
{
    return isStopOrdered();
}

void YCVideoDownloadOperation::stopOrdered()
{
    std::lock_guard lock(m_mutex);
    m_wakeup.notify_all();
}

void YCVideoDownloadOperation::report(std::function<void(KNVideoDownloadOperationDelegate&, const std::shared_ptr<DownloadOperation>&)> deliver)
{
    auto self = std::static_pointer_cast<DownloadOperation>(shared_from_this());
    platform::RunLoop::performOnMain([delegate = m_delegate, self = std::move(self), deliver = std::move(deliver)] {
        if (auto receiver = delegate.lock())
            deliver(*receiver, self);
    });
}

void YCVideoDownloadOperation::main()
{
    if (mustStop())
        return;
    auto self = std::static_pointer_cast<YCVideoDownloadOperation>(shared_from_this());
    m_urlService = YCContentURLFetchService::create(std::weak_ptr<YCContentURLFetchServiceDelegate>(self));
    m_urlService->fetchContentURLOfVideoID(m_videoID);
    if (!waitForURL())
        return;
    const auto url = URL();
    if (!url) {
        std::string why;
        {
            std::lock_guard lock(m_mutex);
            why = m_resolveFailure ? m_resolveFailure->localizedDescription() : "The service offers no stream of the video.";
        }
        report([why](auto& delegate, const auto& operation) {
            delegate.downloadFailedWithError(operation, platform::Error(kNoURLErrorDomain, kNoURLErrorCode, why));
        });
        return;
    }
    if (!m_tempFilePath) {
        report([](auto& delegate, const auto& operation) {
            delegate.downloadFailedWithError(operation, platform::Error(kCacheErrorDomain, kNoTemporaryFile, "The download has no temporary file."));
        });
        return;
    }
    Transfer(*this, *url, *m_tempFilePath).run();
}

bool YCVideoDownloadOperation::waitForURL()
{
    std::unique_lock lock(m_mutex);
    m_wakeup.wait(lock, [this] { return m_urlFetched || mustStop(); });
    return m_urlFetched && !mustStop();
}

void YCVideoDownloadOperation::didFetchVideoInfo(const std::vector<platform::Dictionary>& records)
{
    auto title = [](const platform::Dictionary& record) {
        const auto it = record.find("title");
        return it == record.end() ? std::string() : it->second.stringValue();
    };
    auto url = [](const platform::Dictionary& record) {
        const auto it = record.find("url");
        return it == record.end() ? std::string() : it->second.stringValue();
    };

    std::optional<std::string> quality;
    if (auto video = this->video()) {
        quality = video->quality();
        const bool offered = quality && std::any_of(records.begin(), records.end(), [&](const auto& record) { return title(record) == *quality; });
        if (!offered) {
            if (auto chosen = KNVideo::selectQualityInfo(records, YCVideoDownloadService::quickCacheQualityCode())) {
                quality = title(*chosen);
                video->setQuality(quality);
            }
        }
    }
    const std::string wanted = quality.value_or("360p");
    std::optional<std::string> chosenURL;
    for (const auto& record : records) {
        if (title(record) == wanted) {
            chosenURL = url(record);
            break;
        }
    }
    if (!chosenURL && !records.empty())
        chosenURL = url(records.front());

    std::lock_guard lock(m_mutex);
    m_url = std::move(chosenURL);
    m_urlFetched = true;
    m_wakeup.notify_all();
}

void YCVideoDownloadOperation::failedFetchVideoInfo()
{
    std::lock_guard lock(m_mutex);
    m_urlFetched = true;
    m_wakeup.notify_all();
}

void YCVideoDownloadOperation::failedFetchVideoInfoWithError(const platform::Error& error)
{
    {
        std::lock_guard lock(m_mutex);
        m_resolveFailure = error;
    }
    failedFetchVideoInfo();
}

} // namespace kinora
