/*
 * Keeps the process-wide account session in a function-local static, created on first use as the
 * signed-out default; shared returns it and setShared replaces it.
 */
#include "service/FeedAccountSession.h"

namespace kinora {

namespace {

std::shared_ptr<FeedAccountSession>& installed()
{
    static std::shared_ptr<FeedAccountSession> session = std::make_shared<FeedAccountSession>();
    return session;
}

} // namespace

std::shared_ptr<FeedAccountSession> FeedAccountSession::shared()
{
    return installed();
}

void FeedAccountSession::setShared(std::shared_ptr<FeedAccountSession> session)
{
    // A null argument becomes a fresh default, so shared never returns null.
    installed() = session ? std::move(session) : std::make_shared<FeedAccountSession>();
}

} // namespace kinora
