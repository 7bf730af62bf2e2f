/*
 * Styles the subviews of library cells and loads their thumbnails. The style functions set fonts,
 * colours and content modes. placeDurationBadge sizes the badge to its text and pins it to the
 * thumbnail's corner. loadThumbnail decodes file URLs from disk on an operation queue and hands
 * other addresses to the async image loader. A per-view counter ensures that only the newest file
 * load sets a picture.
 */
#include "ui/library/YCLibraryCellStyle.h"

#include "ui/chrome/YCPalette.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageDecoder.h"
#include "platform/ui/Screen.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace kinora {

using namespace platform::ui;

void YCLibraryCellStyle::styleThumbnail(ImageView& view)
{
    view.setContentMode(ContentMode::ScaleAspectFill);
    view.setClipsToBounds(true);
    // The light grey shows while the view has no picture.
    view.setBackgroundColor(Color::white(0.85));
}

void YCLibraryCellStyle::styleTitle(Label& label)
{
    label.setFont(Font::boldSystemFontOfSize(14));
    label.setNumberOfLines(2);
    label.setTextColor(YCPalette::darkTextColor());
    // Titles come from the service or the user: whatever they draw stays in the label.
    label.setClipsToBounds(true);
}

void YCLibraryCellStyle::styleDetail(Label& label)
{
    label.setFont(Font::systemFontOfSize(12));
    label.setTextColor(Color::grey());
    label.setClipsToBounds(true);
}

void YCLibraryCellStyle::styleDurationBadge(Label& label)
{
    label.setFont(Font::boldSystemFontOfSize(11));
    label.setTextColor(Color::whiteColor());
    label.setBackgroundColor(Color::rgba(0, 0, 0, 0.7));
    label.setTextAlignment(TextAlignment::Center);
}

void YCLibraryCellStyle::styleCacheButton(Button& button)
{
    button.setTitle("\u2913");
    button.setTitle("\u2713", ControlStateSelected);
    button.setTitleColor(Color::grey());
    button.setTitleColor(YCPalette::redColor(), ControlStateSelected);
    button.setAccessibilityIdentifier("CacheButton");
}

void YCLibraryCellStyle::styleDetailButton(Button& button)
{
    button.setTitle("i");
    button.setTitleColor(Color::whiteColor());
    button.setBackgroundColor(Color::systemBlue());
    button.layer().setCornerRadius(15);
    button.setClipsToBounds(true);
    button.setHidden(false);
}

void YCLibraryCellStyle::placeDurationBadge(Label& badge, const ImageView& thumbnail)
{
    // The 1000 by 100 box is the limit the text is measured against. Example: text of 30 by 14
    // gives a 36 by 16 badge; on a thumbnail at {5, 5, 142, 80} it lands at x 111, y 69.
    const Size text = badge.sizeThatFits({ 1000, 100 });
    const double width = text.width + 6, height = text.height + 2;
    const Rect thumb = thumbnail.frame();
    badge.setFrame({ thumb.x() + thumb.width() - width, thumb.y() + thumb.height() - height, width, height });
    // An empty duration hides the badge instead of showing an empty dark box.
    badge.setHidden(badge.text().empty());
}

namespace {

// The path of a file URL ("file:///a%20b" is "/a b"), or none for another address.
std::optional<std::string> pathOfFileURL(const std::string& url)
{
    constexpr std::string_view prefix = "file://";
    // rfind from position 0 is a starts-with test.
    if (url.rfind(prefix, 0) != 0)
        return std::nullopt;
    std::string path;
    for (std::size_t i = prefix.size(); i < url.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it. Otherwise it is kept as written;
        // "%2" at the end stays "%2".
        if (url[i] == '%' && i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1])) && std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
            // Example: "%20" gives byte 0x20, a space.
            path.push_back(static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            path.push_back(url[i]);
        }
    }
    return path;
}

// The latest file load asked for each view (main thread only): an older load that ends
// later does not replace the picture of a newer one.
std::unordered_map<const ImageView*, std::uint64_t>& fileLoads()
{
    // Keys are raw view pointers. An entry is removed when its newest load lands or when a remote
    // load replaces it.
    static std::unordered_map<const ImageView*, std::uint64_t> loads;
    return loads;
}

// A cached thumbnail from the disk, decoded on the queue to the view's pixels. The
// thumbnail loader fetches over HTTP only.
void loadThumbnailFile(const std::shared_ptr<ImageView>& view, const std::string& path, platform::OperationQueue* queue)
{
    // The view gets the same empty-address call as an empty URL in loadThumbnail before the file
    // load starts.
    YZAsyncImageLoadQueue::loadImageView(view, "", queue);
    // Each request raises the view's counter. Example: a second request gets 2, and the first
    // load, ending later with 1, is dropped.
    const std::uint64_t load = ++fileLoads()[view.get()];
    std::weak_ptr<ImageView> weakView = view;
    // The size and scale are read here on the main thread, before the work runs on the queue. An
    // empty size decodes at natural size instead of decoding to fill.
    const Size target = view->bounds().size;
    const double scale = Screen::mainScreen().scale();
    auto work = [weakView, path, target, scale, load] {
        std::ifstream in(path, std::ios::binary);
        // A missing or unreadable file yields no bytes.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto decoded = target.isEmpty() ? ImageDecoder::decode(bytes, scale) : ImageDecoder::decodeToFill(bytes, target, scale);
        // When decoding fails, the picture is null and the view keeps what it shows.
        Image::Pointer picture = decoded ? *decoded : nullptr;
        platform::RunLoop::performOnMain([weakView, picture = std::move(picture), load] {
            auto shown = weakView.lock();
            // The result is dropped if the view is gone or a newer load was asked for it.
            if (!shown || fileLoads()[shown.get()] != load)
                return;
            // The entry is erased so that contains() in loadThumbnail sees only loads still
            // pending.
            fileLoads().erase(shown.get());
            if (picture)
                shown->setImage(picture);
        });
    };
    // With no queue given, the global queue does the work.
    if (queue)
        queue->addOperation(std::move(work));
    else
        platform::OperationQueue::globalQueue().addOperation(std::move(work));
}

} // namespace

void YCLibraryCellStyle::loadThumbnail(const std::shared_ptr<ImageView>& view, std::string& shownURL, const std::string& url, bool animated,
    platform::OperationQueue* queue)
{
    // The load is skipped for the same address when a picture is already shown or a file load for
    // it is pending. Example: refreshing a row's title keeps its thumbnail.
    if (url == shownURL && (view->image() || fileLoads().contains(view.get())))
        return;
    shownURL = url;
    if (auto path = pathOfFileURL(url)) {
        loadThumbnailFile(view, *path, queue);
        return;
    }
    // A remote load replaces any file load still on its way.
    fileLoads().erase(view.get());
    // An empty address goes to the loader as empty, with no animation flag.
    if (url.empty())
        YZAsyncImageLoadQueue::loadImageView(view, "", queue);
    else
        YZAsyncImageLoadQueue::loadImageView(view, url, animated, {}, queue);
}

} // namespace kinora
