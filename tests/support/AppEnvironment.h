#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TemporaryDirectory.h"

#include <memory>

namespace kinora::testing {

// What most tests need: a home directory of their own, fresh preferences in it, and a
// main run loop on a manual clock. Restores nothing global on exit but replaces all of
// it on the next construction, so each test starts clean.
class AppEnvironment {
public:
    AppEnvironment();
    ~AppEnvironment();

    const std::filesystem::path& home() const { return m_home.path(); }
    platform::ManualClock& clock() { return *m_clock; }
    platform::RunLoop& mainLoop() { return *m_loop; }
    platform::UserDefaults& defaults() { return *m_defaults; }

    // Re-opens the preferences from disk, as a restarted process would.
    void reopenDefaults();

private:
    TemporaryDirectory m_home;
    std::shared_ptr<platform::ManualClock> m_clock;
    std::shared_ptr<platform::RunLoop> m_loop;
    std::shared_ptr<platform::UserDefaults> m_defaults;
};

} // namespace kinora::testing
