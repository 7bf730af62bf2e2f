#pragma once

namespace kinora {

// Fixed properties of this product. No screen changes them at run time; preference
// defaults and screens read them through the application delegate.
struct ProductSwitches {
    static constexpr bool enableQualitySelection = true;
    static constexpr bool channelShowsVideoOnly = false;
    static constexpr bool loginDisabled = false;
    static constexpr bool downloadInDefaultQuality = false;
    static constexpr const char* defaultFolderName = "Cache";
    static constexpr bool quickCacheDefault = false;
    static constexpr const char* productName = "Kinora for YouTube";
};

} // namespace kinora
