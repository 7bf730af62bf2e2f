/*
 * Keeps a process-wide registry of storyboards by name, each mapping scene identifiers to
 * factories that build view controllers. The static calls create a storyboard on first mention, so
 * scenes and the initial scene can be registered in any order. Instantiation runs the factory and
 * tells the new controller its storyboard and identifier.
 */
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Log.h"

namespace platform::ui {

namespace {
std::map<std::string, std::shared_ptr<Storyboard>>& registry()
{
    // A function-local static, created on first use; entries are never removed.
    static std::map<std::string, std::shared_ptr<Storyboard>> storyboards;
    return storyboards;
}
} // namespace

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name)
{
    auto& storyboards = registry();
    // operator[] inserts an empty entry for a new name, which is filled right away, so every call
    // for a name returns the same storyboard.
    auto& storyboard = storyboards[name];
    if (!storyboard)
        storyboard = std::make_shared<Storyboard>(name);
    return storyboard;
}

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier, SceneFactory factory)
{
    // Registering an identifier again replaces its factory.
    storyboardWithName(storyboard)->m_scenes[identifier] = std::move(factory);
}

void Storyboard::setInitialScene(const std::string& storyboard, const std::string& identifier)
{
    storyboardWithName(storyboard)->m_initial = identifier;
}

std::vector<std::string> Storyboard::storyboardNames()
{
    std::vector<std::string> names;
    // The names come out sorted, because the registry is a std::map.
    for (const auto& [name, storyboard] : registry())
        names.push_back(name);
    return names;
}

std::vector<std::string> Storyboard::sceneIdentifiers() const
{
    std::vector<std::string> ids;
    for (const auto& [id, factory] : m_scenes)
        ids.push_back(id);
    return ids;
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    auto it = m_scenes.find(identifier);
    if (it == m_scenes.end()) {
        logLine("Storyboard (" + m_name + ") doesn't contain a view controller with identifier '" + identifier + "'");
        return nullptr;
    }
    auto controller = it->second();
    // A factory may return null; only a real controller is told its storyboard.
    if (controller)
        controller->setStoryboard(weak_from_this(), identifier);
    return controller;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController()
{
    // With no initial scene set, the result is nullptr and no log line is written.
    if (m_initial.empty())
        return nullptr;
    return instantiateViewControllerWithIdentifier(m_initial);
}

} // namespace platform::ui
