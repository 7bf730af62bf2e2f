/*
 * Checks NotificationCenter delivery: observers are matched by name and, optionally, by a sender
 * pointer. The token returned by addObserver unregisters the observer when destroyed, and may
 * outlive the centre without harm. Adding or removing observers during a post affects only later
 * posts.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(NotificationCenter, DeliversByNameAndSenderFilter)
{
    auto center = NotificationCenter::create();
    int sender = 0, other = 0;
    std::vector<std::string> received;
    auto any = center->addObserver("Changed", [&](const Notification& n) { received.push_back("any:" + n.userInfo.at("k").stringValue()); });
    // The sender filter compares pointers, so this observer hears only posts from &sender.
    auto filtered = center->addObserver("Changed", [&](const Notification&) { received.push_back("filtered"); }, &sender);
    auto unrelated = center->addObserver("Other", [&](const Notification&) { received.push_back("other"); });

    center->post("Changed", &other, { { "k", "1" } });
    center->post("Changed", &sender, { { "k", "2" } });
    // Within one post, observers are called in the order they were added.
    EXPECT_EQ(received, (std::vector<std::string> { "any:1", "any:2", "filtered" }));
}

TEST(NotificationCenter, TokenUnregistersOnDestructionAndOutlivingCenterIsSafe)
{
    auto center = NotificationCenter::create();
    int count = 0;
    {
        auto token = center->addObserver("N", [&](const Notification&) { ++count; });
        center->post("N");
    }
    center->post("N");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(center->observerCountForTesting(), 0u);

    auto token = center->addObserver("N", [&](const Notification&) { ++count; });
    center.reset();
    // Destroying a token after its centre is gone must do nothing.
    token.reset(); // the centre is gone: nothing to unregister from
}

TEST(NotificationCenter, ObserversMayChangeDuringDelivery)
{
    auto center = NotificationCenter::create();
    std::vector<std::string> calls;
    ObserverToken second;
    ObserverToken added;
    auto first = center->addObserver("N", [&](const Notification&) {
        calls.push_back("first");
        // second is removed before its turn, so this post skips it.
        second.reset(); // removed during delivery: not called for this post
        // An observer added during delivery is not called for the post in progress; it first hears
        // the next post.
        added = center->addObserver("N", [&](const Notification&) { calls.push_back("added"); });
    });
    second = center->addObserver("N", [&](const Notification&) { calls.push_back("second"); });

    center->post("N");
    EXPECT_EQ(calls, (std::vector<std::string> { "first" }));
    calls.clear();
    first.reset();
    center->post("N");
    EXPECT_EQ(calls, (std::vector<std::string> { "added" }));
}
