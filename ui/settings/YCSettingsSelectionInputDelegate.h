#pragma once

namespace kinora {

class YCSettingsSelectionInputViewController;

// Receives the choice made on a pick-one selection screen.
class YCSettingsSelectionInputDelegate {
public:
    virtual ~YCSettingsSelectionInputDelegate() = default;
    virtual void onSelectChangedToIndex(YCSettingsSelectionInputViewController* selectionViewController, int index) = 0;
};

} // namespace kinora
