/*
 * Declares the history entity as typed accessors over the managed object's indexed attribute
 * values, one getter and setter for each stored field.
 */
#pragma once

#include "platform/store/ManagedObject.h"

#include <optional>
#include <string>

namespace kinora {

// One watched video of the history, with the position to resume from.
class KNHistoryVideo : public platform::ManagedObject {
public:
    // Each enumerator is the index these accessors pass to the value getters and to setValue.
    enum Attribute : std::size_t { VideoID, Title, Author, ThumbnailUrl, Duration, LastView, Position };

    using ManagedObject::ManagedObject;

    std::string videoID() const { return stringValue(VideoID); }
    // Refuses anything but a video ID of the service's form.
    platform::Status setVideoID(const std::string&);
    std::string title() const { return stringValue(Title); }
    // Like the other plain setters, this one discards setValue's status; only setVideoID reports
    // one.
    void setTitle(const std::string& v) { (void)setValue(Title, platform::Value(v)); }
    std::string author() const { return stringValue(Author); }
    void setAuthor(const std::string& v) { (void)setValue(Author, platform::Value(v)); }
    std::string thumbnailUrl() const { return stringValue(ThumbnailUrl); }
    void setThumbnailUrl(const std::string& v) { (void)setValue(ThumbnailUrl, platform::Value(v)); }
    std::int64_t duration() const { return integerValue(Duration); }
    void setDuration(std::int64_t v) { (void)setValue(Duration, platform::Value(v)); }
    // None when no last-view date is stored.
    std::optional<platform::Date> lastView() const { return dateValue(LastView); }
    void setLastView(platform::Date v) { (void)setValue(LastView, platform::Value(v)); }
    // Held as a double, so the resume position can be a fraction of a unit.
    double position() const { return doubleValue(Position); }
    void setPosition(double v) { (void)setValue(Position, platform::Value(v)); }
};

} // namespace kinora
