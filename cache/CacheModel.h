#pragma once

#include "platform/store/ManagedObjectModel.h"

#include <memory>

namespace kinora {

// The model of the local store: KNVideo, KNFolder, KNHistoryVideo, KNPBPlaylist and
// KNPBVideo, made as their classes. Raise the version whenever an entity or attribute
// is added; older stores are migrated on open.
std::shared_ptr<const platform::ManagedObjectModel> cacheModel();

} // namespace kinora
