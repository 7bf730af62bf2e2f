#pragma once

#include "platform/ui/AccessibilityDescription.h"
#include "platform/ui/AccessibilityObserver.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _AtkObject AtkObject;

namespace platform::ui {

class GLibContextPump;
class View;
class Window;
struct AccessibleViewLink;

// Shows a window's view tree to assistive technologies (screen readers, desktop
// automation) as ATK objects, exported on the desktop's accessibility bus by atk-bridge:
// the application object at the root, the window as its frame, one object per shown view.
// Objects are made when first asked for and kept current: a turn after the window
// changes, every object compares what its view says now with what it said before and
// sends the ATK signals for the difference (children, name, states, value, text, focus).
// Actions and values set through it go to the views as a tap or a key would. Main thread
// only; one bridge at a time.
class AccessibilityBridge final : public AccessibilityObserver {
public:
    // Starts the bridge when an assistive technology wants the tree (AccessibilityBus);
    // otherwise returns nullptr and nothing is made or started.
    static std::unique_ptr<AccessibilityBridge> startIfWanted(std::shared_ptr<Window>, std::string applicationName);
    // The objects and their signals without a bus, for tests.
    static std::unique_ptr<AccessibilityBridge> createDetached(std::shared_ptr<Window>, std::string applicationName);
    ~AccessibilityBridge() override;
    AccessibilityBridge(const AccessibilityBridge&) = delete;
    AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

    // The application object (role application, the given name); its one child is the window.
    AtkObject* root() const { return m_root; }
    const std::string& applicationName() const { return m_applicationName; }
    std::shared_ptr<Window> window() const { return m_window.lock(); }
    // The view's object, made now if it has none (owned by the bridge).
    AtkObject* accessibleFor(const std::shared_ptr<View>&);
    AtkObject* existingAccessible(const View*) const;
    std::size_t objectCount() const { return m_objects.size(); }
    // The subviews an assistive technology sees: shown ones (not hidden, not transparent),
    // none of a view whose subviews are parts of it (a button's title).
    static std::vector<std::shared_ptr<View>> exposedChildren(const View&);
    static std::vector<std::shared_ptr<View>> exposedChildren(const View&, const AccessibilityDescription&);
    // The children of an object as of now; from now on their changes are announced.
    const std::vector<AtkObject*>& childrenOf(AtkObject*);
    // Sends the signals for everything that changed since the last time (normally run a
    // turn after the window changed).
    void synchronize();

    void windowDidChange(Window&) override;
    void viewWillBeDestroyed(const View&) override;

private:
    AccessibilityBridge(std::shared_ptr<Window>, std::string applicationName);
    void updateChildren(AtkObject*, AccessibleViewLink&, const View&, const AccessibilityDescription&);
    void announceDifferences(AtkObject*, const AccessibilityDescription& before, const AccessibilityDescription& now);

    std::weak_ptr<Window> m_window;
    std::string m_applicationName;
    AtkObject* m_root { nullptr };
    std::unordered_map<const View*, AtkObject*> m_objects;
    std::weak_ptr<View> m_focus;
    std::unique_ptr<GLibContextPump> m_pump;
    bool m_bridgeStarted { false };
    bool m_synchronizePosted { false };
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

} // namespace platform::ui
