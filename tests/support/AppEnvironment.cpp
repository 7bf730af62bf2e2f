/*
 * Sets up the state each test gets. Members build in declaration order, so the temporary home and
 * the clock exist before the run loop and the directory layout use them. The layout is created and
 * made current before the defaults are opened from its preferences file.
 */
#include "tests/support/AppEnvironment.h"

namespace kinora::testing {

AppEnvironment::AppEnvironment()
    : m_clock(std::make_shared<platform::ManualClock>())
    , m_loop(std::make_shared<platform::RunLoop>(m_clock))
{
    const auto directories = platform::Directories::underRoot(m_home.path());
    directories.createIfMissing();
    platform::Directories::setCurrent(directories);
    platform::RunLoop::setMain(m_loop);
    reopenDefaults();
}

AppEnvironment::~AppEnvironment()
{
    // Pending work runs while the loop and defaults are still installed, so tasks queued during
    // the test still find them.
    m_loop->runUntilIdle();
    platform::UserDefaults::setStandardUserDefaults(nullptr);
    platform::RunLoop::setMain(nullptr);
}

void AppEnvironment::reopenDefaults()
{
    // The path comes from the current directories, so this depends on the constructor having made
    // the layout current.
    m_defaults = platform::UserDefaults::open(platform::Directories::current().preferencesFile);
    platform::UserDefaults::setStandardUserDefaults(m_defaults);
}

} // namespace kinora::testing
