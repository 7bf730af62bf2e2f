#pragma once

#include <functional>

namespace kinora {

class YCVideoDownloadService;

// Closing the window while downloads run asks first: quitting stops them (they resume
// at the next start), cancelling keeps the window open.
class KNQuitQuestion {
public:
    static constexpr int kAlertTag = 20000002;

    // Whether closing should ask: this process's download manager runs downloads and at
    // least one is under way or queued to run.
    static bool shouldAskBeforeQuitting(const YCVideoDownloadService*);
    // The same for the shared download manager.
    static bool shouldAskBeforeQuitting();
    // Shows the question; "Quit" runs quit, "Cancel" runs cancelled.
    static void ask(std::function<void()> quit, std::function<void()> cancelled = {});
};

} // namespace kinora
