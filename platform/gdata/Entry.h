#pragma once

#include "platform/foundation/Value.h"
#include "platform/gdata/AtomTypes.h"
#include "platform/gdata/EntryKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gdata {

// One Atom entry of the video service (GData version 2): what the client reads from the
// entries it fetches, and what it fills in for the entries it posts. Every field a feed
// may lack is empty (text), absent (optional) or an empty list; numbers that are not
// sensible (negative, not a number, beyond kMaxCount) are absent.
//
// Entries are plain values shared as std::shared_ptr<const Entry> once parsed; they are
// not tied to a thread.
//
// Which fields belong to which kind (the element read is in brackets):
//  - video: videoID [media:group/yt:videoid], title [atom:title], thumbnails
//    [media:group/media:thumbnail url, width; document order], uploaderDisplayName
//    [first media:group/media:credit @yt:display], uploaderUserID [its text],
//    durationSeconds [media:group/yt:duration @seconds], viewCount [yt:statistics
//    @viewCount], videoDescription [media:group/media:description], uploaded
//    [media:group/yt:uploaded], commentsFeedURL [gd:comments/gd:feedLink @href], likes
//    and dislikes [yt:rating @numLikes, @numDislikes].
//  - channel: thumbnailURL [media:thumbnail @url, outside any media:group], authors()
//    (first: name, uri), summary [atom:summary], feedLinks() (first: countHint),
//    channelSubscriberCount and channelViewCount [yt:channelStatistics].
//  - user profile: thumbnailURL, firstName, lastName, username [yt:username],
//    subscriberCount, totalUploadViews, viewCount [yt:statistics], uploadsCountHint
//    [gd:feedLink rel "#user.uploads" @countHint], title.
//  - subscription: thumbnailURL, title, username, countHint [yt:countHint].
//  - playlist link: title, thumbnails [media:group/media:thumbnail], authors(),
//    countHint, contentSource [atom:content @src].
//  - comment: authors(), content [atom:content text], published, identifier [atom:id],
//    commentID (after ":comment:").
//  - activity (user event): userEventType [yt:userEventType], updated, inlineVideo()
//    [the "#video" link's inline entry].
//  - rating (posted): ratingValue [yt:rating @value].
class Entry {
public:
    // Counts above this are treated as absent: no real count comes near it, and it keeps
    // arithmetic and formatting safe.
    static constexpr std::int64_t kMaxCount = 1'000'000'000'000'000;

    Entry() = default;
    explicit Entry(EntryKind kind) : m_kind(kind) {}

    EntryKind kind() const { return m_kind; }
    void setKind(EntryKind kind) { m_kind = kind; }
    bool isSubscription() const { return m_kind == EntryKind::Subscription; }

    // Atom.
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string v) { m_identifier = std::move(v); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string v) { m_title = std::move(v); }
    const std::string& summary() const { return m_summary; }
    void setSummary(std::string v) { m_summary = std::move(v); }
    // atom:content's text, and its src attribute.
    const std::string& content() const { return m_content; }
    void setContent(std::string v) { m_content = std::move(v); }
    const std::string& contentSource() const { return m_contentSource; }
    void setContentSource(std::string v) { m_contentSource = std::move(v); }
    // atom:published and atom:updated, parsed (absent when missing or malformed) and as sent.
    std::optional<Date> published() const { return m_published; }
    const std::string& publishedText() const { return m_publishedText; }
    void setPublished(std::string text);
    std::optional<Date> updated() const { return m_updated; }
    const std::string& updatedText() const { return m_updatedText; }
    void setUpdated(std::string text);
    // The entity tag (gd:etag), sent back with "If-Match" on a delete.
    const std::string& etag() const { return m_etag; }
    void setETag(std::string v) { m_etag = std::move(v); }

    const std::vector<Link>& links() const { return m_links; }
    void addLink(Link link) { m_links.push_back(std::move(link)); }
    std::vector<Link>& mutableLinks() { return m_links; }
    // The first link with that relation, or null.
    const Link* link(std::string_view rel) const;
    // The "edit" link's address, or empty.
    std::string editURL() const;

    const std::vector<Person>& authors() const { return m_authors; }
    void addAuthor(Person person) { m_authors.push_back(std::move(person)); }
    std::vector<Person>& mutableAuthors() { return m_authors; }
    // The first author's name and uri, or empty.
    std::string firstAuthorName() const { return m_authors.empty() ? std::string() : m_authors.front().name; }
    std::string firstAuthorURI() const { return m_authors.empty() ? std::string() : m_authors.front().uri; }

    // Video (media:group and the yt statistics).
    const std::string& videoID() const { return m_videoID; }
    void setVideoID(std::string v) { m_videoID = std::move(v); }
    const std::vector<Thumbnail>& thumbnails() const { return m_thumbnails; }
    void addThumbnail(Thumbnail thumbnail) { m_thumbnails.push_back(std::move(thumbnail)); }
    const std::string& uploaderDisplayName() const { return m_uploaderDisplayName; }
    void setUploaderDisplayName(std::string v) { m_uploaderDisplayName = std::move(v); }
    const std::string& uploaderUserID() const { return m_uploaderUserID; }
    void setUploaderUserID(std::string v) { m_uploaderUserID = std::move(v); }
    std::optional<std::int64_t> durationSeconds() const { return m_durationSeconds; }
    void setDurationSeconds(std::optional<std::int64_t> v) { m_durationSeconds = v; }
    const std::string& videoDescription() const { return m_videoDescription; }
    void setVideoDescription(std::string v) { m_videoDescription = std::move(v); }
    std::optional<Date> uploaded() const { return m_uploaded; }
    const std::string& uploadedText() const { return m_uploadedText; }
    void setUploaded(std::string text);
    const std::string& commentsFeedURL() const { return m_commentsFeedURL; }
    void setCommentsFeedURL(std::string v) { m_commentsFeedURL = std::move(v); }
    std::optional<std::int64_t> likes() const { return m_likes; }
    void setLikes(std::optional<std::int64_t> v) { m_likes = v; }
    std::optional<std::int64_t> dislikes() const { return m_dislikes; }
    void setDislikes(std::optional<std::int64_t> v) { m_dislikes = v; }

    // yt:statistics.
    std::optional<std::int64_t> viewCount() const { return m_viewCount; }
    void setViewCount(std::optional<std::int64_t> v) { m_viewCount = v; }
    std::optional<std::int64_t> subscriberCount() const { return m_subscriberCount; }
    void setSubscriberCount(std::optional<std::int64_t> v) { m_subscriberCount = v; }
    std::optional<std::int64_t> totalUploadViews() const { return m_totalUploadViews; }
    void setTotalUploadViews(std::optional<std::int64_t> v) { m_totalUploadViews = v; }

    // Channels, profiles, subscriptions, playlists.
    // The first media:thumbnail that is a direct child of the entry.
    const std::string& thumbnailURL() const { return m_thumbnailURL; }
    void setThumbnailURL(std::string v) { m_thumbnailURL = std::move(v); }
    // gd:feedLink children of the entry (not the one inside gd:comments), in order.
    const std::vector<FeedLink>& feedLinks() const { return m_feedLinks; }
    void addFeedLink(FeedLink link) { m_feedLinks.push_back(std::move(link)); }
    std::optional<std::int64_t> firstFeedLinkCountHint() const;
    // countHint of the feed link whose rel is kUserUploadsRel.
    std::optional<std::int64_t> uploadsCountHint() const;
    // yt:channelStatistics.
    std::optional<std::int64_t> channelSubscriberCount() const { return m_channelSubscriberCount; }
    void setChannelSubscriberCount(std::optional<std::int64_t> v) { m_channelSubscriberCount = v; }
    std::optional<std::int64_t> channelViewCount() const { return m_channelViewCount; }
    void setChannelViewCount(std::optional<std::int64_t> v) { m_channelViewCount = v; }
    const std::string& firstName() const { return m_firstName; }
    void setFirstName(std::string v) { m_firstName = std::move(v); }
    const std::string& lastName() const { return m_lastName; }
    void setLastName(std::string v) { m_lastName = std::move(v); }
    // yt:username (text).
    const std::string& username() const { return m_username; }
    void setUsername(std::string v) { m_username = std::move(v); }
    // yt:countHint.
    std::optional<std::int64_t> countHint() const { return m_countHint; }
    void setCountHint(std::optional<std::int64_t> v) { m_countHint = v; }

    // Comments.
    // The text of the identifier after the first ":comment:", or empty.
    std::string commentID() const;

    // Activities.
    const std::string& userEventType() const { return m_userEventType; }
    void setUserEventType(std::string v) { m_userEventType = std::move(v); }
    // The video entry inlined in the "#video" link, or null.
    std::shared_ptr<const Entry> inlineVideo() const;

    // Ratings: "like" or "dislike".
    const std::string& ratingValue() const { return m_ratingValue; }
    void setRatingValue(std::string v) { m_ratingValue = std::move(v); }

    // The user ID at the end of an author uri: the text after `prefix` when the uri starts
    // with it (channels: scheme, feed host and "/feeds/api/users/"), else empty.
    static std::string userIDAfterPrefix(std::string_view uri, std::string_view prefix);
    // The text after the first occurrence of `marker` anywhere in the uri (comments: the
    // feed host and "/feeds/api/users/", whatever the scheme), else empty.
    static std::string userIDAfterMarker(std::string_view uri, std::string_view marker);

private:
    EntryKind m_kind { EntryKind::Unknown };
    std::string m_identifier;
    std::string m_title;
    std::string m_summary;
    std::string m_content;
    std::string m_contentSource;
    std::string m_publishedText;
    std::optional<Date> m_published;
    std::string m_updatedText;
    std::optional<Date> m_updated;
    std::string m_etag;
    std::vector<Link> m_links;
    std::vector<Person> m_authors;

    std::string m_videoID;
    std::vector<Thumbnail> m_thumbnails;
    std::string m_uploaderDisplayName;
    std::string m_uploaderUserID;
    std::optional<std::int64_t> m_durationSeconds;
    std::string m_videoDescription;
    std::string m_uploadedText;
    std::optional<Date> m_uploaded;
    std::string m_commentsFeedURL;
    std::optional<std::int64_t> m_likes;
    std::optional<std::int64_t> m_dislikes;

    std::optional<std::int64_t> m_viewCount;
    std::optional<std::int64_t> m_subscriberCount;
    std::optional<std::int64_t> m_totalUploadViews;

    std::string m_thumbnailURL;
    std::vector<FeedLink> m_feedLinks;
    std::optional<std::int64_t> m_channelSubscriberCount;
    std::optional<std::int64_t> m_channelViewCount;
    std::string m_firstName;
    std::string m_lastName;
    std::string m_username;
    std::optional<std::int64_t> m_countHint;

    std::string m_userEventType;
    std::string m_ratingValue;
};

} // namespace platform::gdata
