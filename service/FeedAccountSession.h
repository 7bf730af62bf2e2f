#pragma once

#include "platform/gdata/Authorizer.h"

#include <memory>
#include <string>

namespace kinora {

// What the feed service asks of the account session: whether a user is signed in, who,
// and signing out when the service reports the session expired. The account module
// installs its session here; until it does, nobody is signed in and signing out does
// nothing. Main thread only.
class FeedAccountSession {
public:
    virtual ~FeedAccountSession() = default;

    virtual bool isSignedIn() const { return false; }
    // The signed-in user's user name, "" when nobody is signed in.
    virtual std::string userName() const { return {}; }
    virtual void signOut() {}
    // The stored authorization, restored (from the keychain) for the normal client
    // configurations when they are created; null when there is none.
    virtual std::shared_ptr<platform::gdata::Authorizer> authorizer() const { return nullptr; }

    static std::shared_ptr<FeedAccountSession> shared();
    // Null puts the signed-out default back.
    static void setShared(std::shared_ptr<FeedAccountSession>);
};

} // namespace kinora
