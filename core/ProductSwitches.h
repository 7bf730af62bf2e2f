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
    // The short name in the bug report's subject and the share dialog's title.
    static constexpr const char* shortProductName = "Kinora";
    // This application's identifier in the maker's list of applications.
    static constexpr const char* bundleIdentifier = "app.kinora.Kinora";
    static constexpr const char* supportPageURL = "https://apps.kinora.app/support";
    static constexpr const char* supportMailAddress = "support@kinora.app";
    // The product's page, shared by "Tell Friends".
    static constexpr const char* storePageURL = "https://apps.kinora.app/kinora";
};

} // namespace kinora
