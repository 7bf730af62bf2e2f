#include "platform/foundation/Directories.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace

TEST(Directories, ChoosesHomeOptionThenEnvironmentThenXdg)
{
    ScopedEnvironment kinoraHome("KINORA_HOME", "/tmp/from-env");
    ScopedEnvironment data("XDG_DATA_HOME", "/xdg/data");
    ScopedEnvironment cache("XDG_CACHE_HOME", "relative/ignored");
    ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    ScopedEnvironment home("HOME", "/home/user");

    const auto fromOption = Directories::resolve(std::filesystem::path("/tmp/opt"));
    EXPECT_EQ(fromOption.documents, "/tmp/opt/Documents");
    EXPECT_EQ(fromOption.caches, "/tmp/opt/Caches");
    EXPECT_EQ(fromOption.preferencesFile, "/tmp/opt/Preferences.plist");

    EXPECT_EQ(Directories::resolve().documents, "/tmp/from-env/Documents");

    ::unsetenv("KINORA_HOME");
    const auto xdg = Directories::resolve();
    EXPECT_EQ(xdg.documents, "/xdg/data/kinora");
    EXPECT_EQ(xdg.caches, "/home/user/.cache/kinora");
    EXPECT_EQ(xdg.preferencesFile, "/home/user/.config/kinora/Preferences.plist");
}
