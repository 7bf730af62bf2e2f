#pragma once

#include "platform/ui/ImageView.h"
#include "platform/web/WebImageLoader.h"
#include "ui/chrome/YZAsyncImageLoadOperationDelegate.h"

#include <map>
#include <memory>
#include <string>

namespace kinora {

// The pictures of in-app web pages (the FAQ, the More page's store pages) through the
// thumbnail loader's shared queue: same downloads, size limit and decode limits as every
// other picture. Each picture goes into an image view of no size (so it is decoded at its
// own size) that this loader keeps until it is answered; one per web view.
class YZWebImageLoader final : public platform::web::WebImageLoader {
public:
    YZWebImageLoader() = default;
    ~YZWebImageLoader() override;
    YZWebImageLoader(const YZWebImageLoader&) = delete;
    YZWebImageLoader& operator=(const YZWebImageLoader&) = delete;

    void loadImage(const std::string& url, Completion) override;
    // Requests not answered yet (a failed download is never answered).
    std::size_t pendingCount() const { return m_pending.size(); }

private:
    class Request;
    void finished(const Request*);

    std::map<const Request*, std::shared_ptr<Request>> m_pending;
};

} // namespace kinora
