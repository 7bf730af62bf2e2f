#pragma once

#include "platform/foundation/Result.h"
#include "platform/store/EntityDescription.h"

#include <memory>
#include <string_view>
#include <vector>

namespace platform {

// The schema of a store: its entities and a version number. The version rises whenever
// entities or attributes are added; a store written by an older version is migrated on
// open (new tables and columns are added, data is kept). Build it, finalize() it, then
// share it read-only.
class ManagedObjectModel {
public:
    explicit ManagedObjectModel(int version);

    int version() const { return m_version; }

    EntityDescription& addEntity(std::string name);
    // Resolves destinations and inverses and checks them. Many-to-many relationships and
    // to-many relationships without a to-one inverse are refused: the store keeps every
    // relationship as a column of the to-one side.
    Status finalize();
    bool isFinalized() const { return m_finalized; }

    const EntityDescription* entity(std::string_view name) const;
    const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return m_entities; }

private:
    int m_version;
    bool m_finalized { false };
    std::vector<std::unique_ptr<EntityDescription>> m_entities;
};

} // namespace platform
