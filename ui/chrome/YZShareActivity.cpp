/*
 * Builds share-page addresses and the fixed list of desktop share options. Each SharePage entry
 * carries its base address and the query names that sharePageURL fills in.
 */
#include "ui/chrome/YZShareActivity.h"

#include "platform/net/PercentEncoding.h"

namespace kinora {

std::string YZShareActivity::sharePageURL(const std::string& message, const std::string& link) const
{
    std::string url = pageAddress;
    // Uses '&' when pageAddress already has a query, '?' otherwise; after the first parameter it
    // is always '&'.
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    auto add = [&](const std::string& name, const std::string& value) {
        // An empty name leaves that value out and keeps the separator unchanged.
        if (name.empty())
            return;
        url += separator;
        url += name + "=" + platform::net::percentEncoded(value);
        separator = '&';
    };
    // The link goes before the message. An entry with an empty message name gets only "?u=" and
    // the encoded link.
    add(linkParameter, link);
    add(messageParameter, message);
    return url;
}

std::vector<YZShareActivity> YZShareActivity::desktopActivities()
{
    using Kind = YZShareActivity::Kind;
    // The order of this list is the order of the sheet's rows.
    return {
        { Kind::CopyLink, "Copy Link", "share.copy", "share_copy", {}, {}, {} },
        { Kind::Mail, "E-mail", "share.email", "share_mail", {}, {}, {} },
        { Kind::Browser, "Open in Browser", "share.browser", "share_browser", {}, {}, {} },
        { Kind::SharePage, "Twitter", "share.twitter", "share_twitter", "https://twitter.com/intent/tweet", "url", "text" },
        { Kind::SharePage, "Facebook", "share.facebook", "share_facebook", "https://www.facebook.com/sharer/sharer.php", "u", {} },
        { Kind::SharePage, "Reddit", "share.reddit", "share_reddit", "https://www.reddit.com/submit", "url", "title" },
    };
}

} // namespace kinora
