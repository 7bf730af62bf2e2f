#pragma once

#include "ui/browse/KNAccountViewController.h"

namespace kinora {

// The account tab on a phone: each list opens as a pushed screen.
class KNAccountViewControlleriPhone : public KNAccountViewController {
public:
    KNAccountViewControlleriPhone() = default;

    void viewWillAppear(bool animated) override;
    // Clears the list pushed over this screen (and reloads it if it is on screen), so a
    // video added from a detail screen above it is listed when it shows again.
    void videoAddedToUserPlaylist() override;

protected:
    void didSelectListAtRow(int row) override;
};

} // namespace kinora
