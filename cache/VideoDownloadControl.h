#pragma once

#include <memory>

namespace kinora {

class KNVideo;

// The part of the download manager the cache service calls while deleting a video: an
// unfinished video's operation is stopped, a finished (or failed, or paused) video's
// files are removed. Main thread only.
class VideoDownloadControl {
public:
    virtual ~VideoDownloadControl() = default;
    virtual void cancelOperationForVideo(const std::shared_ptr<KNVideo>&) = 0;
    virtual void deleteCachedVideo(const std::shared_ptr<KNVideo>&) = 0;
};

// What deleteCachedVideo does when no download manager is attached (the command line,
// before downloads exist): removes the finished media file and, once that is gone, the
// thumbnail. Errors are ignored.
void removeCachedVideoFiles(const KNVideo&);

} // namespace kinora
