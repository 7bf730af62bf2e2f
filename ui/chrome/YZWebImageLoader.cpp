#include "ui/chrome/YZWebImageLoader.h"

#include "ui/chrome/YZAsyncImageLoadQueue.h"

namespace kinora {

// One picture on its way: the view the thumbnail operation fills and the delegate that
// hears it filled. The operation holds both weakly; the loader holds them.
class YZWebImageLoader::Request final : public YZAsyncImageLoadOperationDelegate {
public:
    Request(YZWebImageLoader& owner, Completion completion)
        : m_owner(owner)
        , m_completion(std::move(completion))
        , m_view(std::make_shared<platform::ui::ImageView>())
    {
    }
    const std::shared_ptr<platform::ui::ImageView>& view() const { return m_view; }

    void willImageLoad() override
    {
        auto completion = std::move(m_completion);
        auto picture = m_view->image();
        // Forgets this request; the operation holds it while it calls this.
        m_owner.finished(this);
        if (completion && picture)
            completion(std::move(picture));
    }

private:
    YZWebImageLoader& m_owner;
    Completion m_completion;
    std::shared_ptr<platform::ui::ImageView> m_view;
};

YZWebImageLoader::~YZWebImageLoader() = default;

void YZWebImageLoader::loadImage(const std::string& url, Completion completion)
{
    auto request = std::make_shared<Request>(*this, std::move(completion));
    m_pending.emplace(request.get(), request);
    YZAsyncImageLoadQueue::loadImageView(request->view(), url, false, request, nullptr);
}

void YZWebImageLoader::finished(const Request* request)
{
    m_pending.erase(request);
}

} // namespace kinora
