#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kinora {

class DownloadOperation;

// What a download operation learnt of an answer it refused: its status, its media type
// and, for a short plain-text answer, the server's own words (its first line).
struct DownloadResponse {
    long statusCode { 0 };
    std::string mimeType;
    std::string message;
};

// The download manager's side of a download operation. Every report is queued to the
// main run loop by the operation and delivered there, in the order the operation sent
// them, with the operation as the first argument.
class KNVideoDownloadOperationDelegate {
public:
    virtual ~KNVideoDownloadOperationDelegate() = default;

    // The request is about to be sent; the transfer is under way.
    virtual void downloadStartedWithURL(const std::shared_ptr<DownloadOperation>&, const std::string& url) = 0;
    // Once, before the request, when the download resumes after bytes already on disk.
    virtual void didReceiveData(const std::shared_ptr<DownloadOperation>&, std::int64_t bytes, std::int64_t totalBytes) = 0;
    // A whole-file (200) answer arrived: its length (-1 when unknown) and the extension
    // its media type maps to, if any.
    virtual void didReceiveFileSize(const std::shared_ptr<DownloadOperation>&, std::int64_t size, const std::optional<std::string>& extension) = 0;
    // The file is complete, on disk, under its finished name.
    virtual void downloadFinishedToPath(const std::shared_ptr<DownloadOperation>&, const std::filesystem::path&) = 0;
    // No stream address, a transfer or file error, or a body that was not whole.
    virtual void downloadFailedWithError(const std::shared_ptr<DownloadOperation>&, const platform::Error&) = 0;
    // An answer that was not the stream (another status, or not a media type).
    virtual void downloadFailedWithResponse(const std::shared_ptr<DownloadOperation>&, const DownloadResponse&) = 0;
};

} // namespace kinora
