#pragma once

#include "platform/store/ManagedObject.h"

#include <memory>

namespace kinora {

class KNPBPlaylist;
class KNVideo;

// One item of a local playlist. It is deleted together with its cached video, so an
// item always has a video.
class KNPBVideo : public platform::ManagedObject {
public:
    enum Attribute : std::size_t { Order };

    using ManagedObject::ManagedObject;

    std::int32_t order() const { return static_cast<std::int32_t>(integerValue(Order)); }
    void setOrder(std::int32_t v) { (void)setValue(Order, platform::Value(v)); }
    std::shared_ptr<KNVideo> video() const;
    void setVideo(const std::shared_ptr<KNVideo>&);
    std::shared_ptr<KNPBPlaylist> playlist() const;
    void setPlaylist(const std::shared_ptr<KNPBPlaylist>&);
};

} // namespace kinora
