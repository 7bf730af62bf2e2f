#pragma once

namespace kinora {

class YCBaseListViewController;

// Takes over a list's selection when the list is a play queue, and hears each page.
class YCPlaylistDelegate {
public:
    virtual ~YCPlaylistDelegate() = default;
    virtual void playlistDidFinishLoading(YCBaseListViewController&) = 0;
    virtual void playlistDidSelectVideoAtIndex(YCBaseListViewController&, int index, bool accessory) = 0;
};

} // namespace kinora
