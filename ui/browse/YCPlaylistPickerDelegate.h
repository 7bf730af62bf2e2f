#pragma once

#include "platform/gdata/Entry.h"

#include <memory>

namespace kinora {

// Receives the entry a list in picker mode picked.
class YCPlaylistPickerDelegate {
public:
    virtual ~YCPlaylistPickerDelegate() = default;
    virtual void didPickObject(const std::shared_ptr<const platform::gdata::Entry>&, int index) = 0;
};

} // namespace kinora
