#pragma once

#include <string>
#include <vector>

namespace kinora {

// One way the share sheet offers to share a message and a link on a Linux desktop.
struct YZShareActivity {
    enum class Kind { CopyLink, Mail, Browser, SharePage };

    Kind kind;
    // The button's title and its accessibility identifier ("share.copy", ...).
    std::string title;
    std::string identifier;
    // The artwork of the button.
    std::string imageName;
    // For SharePage: the site's share address up to its query, and how it takes the
    // link and the message (query names; an empty name leaves that part out).
    std::string pageAddress;
    std::string linkParameter;
    std::string messageParameter;

    // The share page address with the link and message, percent-encoded.
    std::string sharePageURL(const std::string& message, const std::string& link) const;

    // Copy link, e-mail, the browser, then the social sites' share pages.
    static std::vector<YZShareActivity> desktopActivities();
};

} // namespace kinora
