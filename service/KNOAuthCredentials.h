#pragma once

namespace kinora {

// The OAuth client this application is registered as with the provider.
struct KNOAuthCredentials {
    static constexpr const char* kClientID = "730419258641.apps.googleusercontent.com";
    static constexpr const char* kClientSecret = "Kq7vXw2RtN4mZp9LcB3hYs6D";
    // The keychain item that keeps the authorization.
    static constexpr const char* kKeychainItemName = "Kinoraview";
};

} // namespace kinora
