/*
 * Declares the local playlist entity: a name read and written through the managed object's indexed
 * values, and its items as KNPBVideo objects.
 */
#pragma once

#include "platform/store/ManagedObject.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

class KNPBVideo;

// A local playlist; deleting it deletes its items.
class KNPBPlaylist : public platform::ManagedObject {
public:
    enum Attribute : std::size_t { Name };

    using ManagedObject::ManagedObject;

    std::string name() const { return stringValue(Name); }
    void setName(const std::string& v) { (void)setValue(Name, platform::Value(v)); }
    std::vector<std::shared_ptr<KNPBVideo>> videos() const;
};

} // namespace kinora
