#pragma once

#include "platform/store/ManagedObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

class KNVideo;

// A named folder of cached videos; its videos keep the order they were put in.
class KNFolder : public platform::ManagedObject {
public:
    enum Attribute : std::size_t { Name, DateCreated };

    using ManagedObject::ManagedObject;

    std::string name() const { return stringValue(Name); }
    void setName(const std::string& v) { (void)setValue(Name, platform::Value(v)); }
    std::optional<platform::Date> dateCreated() const { return dateValue(DateCreated); }
    void setDateCreated(platform::Date v) { (void)setValue(DateCreated, platform::Value(v)); }
    std::vector<std::shared_ptr<KNVideo>> videos() const;
    std::size_t videoCount() const { return toManyCount("videos"); }
};

} // namespace kinora
