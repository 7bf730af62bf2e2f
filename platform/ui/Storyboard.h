#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// A named set of scenes built in code: identifier -> a factory that makes the screen
// with its views and outlets. Screens ask for their storyboard by name
// ("MainStoryboard_iPhone", "CommonStoryboard_iPad", ...) and instantiate scenes by
// identifier. Modules register their scenes at start. Main thread only.
class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    using SceneFactory = std::function<std::shared_ptr<ViewController>()>;

    explicit Storyboard(std::string name) : m_name(std::move(name)) {}

    // The storyboard of that name, made empty on first use.
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);
    static void registerScene(const std::string& storyboard, const std::string& identifier, SceneFactory);
    static void setInitialScene(const std::string& storyboard, const std::string& identifier);
    static std::vector<std::string> storyboardNames();

    const std::string& name() const { return m_name; }
    // A new screen of the scene, knowing its storyboard and identifier; nullptr (and a
    // log line) for an unknown identifier.
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    std::shared_ptr<ViewController> instantiateInitialViewController();
    bool hasScene(const std::string& identifier) const { return m_scenes.count(identifier) > 0; }
    std::vector<std::string> sceneIdentifiers() const;

private:
    std::string m_name;
    std::map<std::string, SceneFactory> m_scenes;
    std::string m_initial;
};

} // namespace platform::ui
