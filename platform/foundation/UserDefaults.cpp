#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Directories.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <system_error>

namespace platform {

namespace {

std::mutex g_standardMutex;
std::shared_ptr<UserDefaults> g_standard;

} // namespace

std::shared_ptr<UserDefaults> UserDefaults::open(std::filesystem::path file)
{
    std::shared_ptr<UserDefaults> defaults(new UserDefaults(std::move(file)));
    defaults->load();
    return defaults;
}

void UserDefaults::load()
{
    std::error_code error;
    if (!std::filesystem::exists(m_file, error))
        return;
    auto parsed = PropertyList::readFile(m_file);
    std::string problem;
    if (!parsed)
        problem = parsed.error().localizedDescription();
    else if (!parsed->asDictionary())
        problem = "the root is not a dictionary";
    if (problem.empty()) {
        m_values = std::move(*parsed->asDictionary());
        return;
    }
    // Keep the damaged file for inspection instead of overwriting it at the next write.
    auto aside = m_file;
    aside += ".corrupt";
    std::filesystem::rename(m_file, aside, error);
    logLine("Preferences file " + m_file.string() + " is unreadable (" + problem + "); kept as "
        + (error ? std::string("is") : aside.string()) + ", starting with defaults");
}

UserDefaults& UserDefaults::standardUserDefaults()
{
    std::lock_guard lock(g_standardMutex);
    if (!g_standard)
        g_standard = open(Directories::current().preferencesFile);
    return *g_standard;
}

void UserDefaults::setStandardUserDefaults(std::shared_ptr<UserDefaults> defaults)
{
    std::lock_guard lock(g_standardMutex);
    g_standard = std::move(defaults);
}

Value UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_values.find(key); it != m_values.end())
        return it->second;
    return {};
}

bool UserDefaults::hasKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

void UserDefaults::setObject(Value value, const std::string& key)
{
    std::lock_guard lock(m_mutex);
    if (value.isNone())
        m_values.erase(key);
    else
        m_values[key] = std::move(value);
    m_dirty = true;
}

void UserDefaults::removeObject(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_values.erase(key);
    m_dirty = true;
}

Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool UserDefaults::synchronize()
{
    std::lock_guard writeLock(m_writeMutex);
    std::string contents;
    {
        std::lock_guard lock(m_mutex);
        if (!m_dirty)
            return true;
        contents = PropertyList::serialize(Value(m_values));
        m_dirty = false;
    }
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    auto written = writeFileAtomically(m_file, contents, 0600);
    if (!written) {
        std::lock_guard lock(m_mutex);
        m_dirty = true;
        return false;
    }
    return true;
}

} // namespace platform
