/*
 * Exposes a window's views to the ATK accessibility stack. Each view gets one AtkObject, made
 * lazily by accessibleFor and held in m_objects under the view's address, and its link records the
 * last description the assistive side learned. A window change posts one synchronize() on the main
 * run loop. That pass compares each known view's description with the record and emits the
 * differences. It re-lists children only for objects whose children have been asked for.
 * viewWillBeDestroyed marks an object defunct and drops it from the map.
 */
#include "platform/ui/AccessibilityBridge.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AccessibilityBus.h"
#include "platform/ui/AccessibleViewLink.h"
#include "platform/ui/AtkViewAccessible.h"
#include "platform/ui/GLibContextPump.h"
#include "platform/ui/Window.h"

#include <atk-bridge.h>
#include <atk/atk.h>

#include <algorithm>

namespace platform::ui {

namespace {

bool isDialogRole(AccessibilityRole role) { return role == AccessibilityRole::Alert || role == AccessibilityRole::Dialog || role == AccessibilityRole::Menu; }

} // namespace

AccessibilityBridge::AccessibilityBridge(std::shared_ptr<Window> window, std::string applicationName)
    : m_window(window)
    , m_applicationName(std::move(applicationName))
{
    m_root = AtkViewAccessible::createApplication(*this);
    AtkViewAccessible::installToolkit(m_root);
    // Registers itself as the AccessibilityObserver; the destructor unregisters it before anything
    // else is torn down.
    AccessibilityObserver::install(this);
}

std::unique_ptr<AccessibilityBridge> AccessibilityBridge::createDetached(std::shared_ptr<Window> window, std::string applicationName)
{
    return std::unique_ptr<AccessibilityBridge>(new AccessibilityBridge(std::move(window), std::move(applicationName)));
}

std::unique_ptr<AccessibilityBridge> AccessibilityBridge::startIfWanted(std::shared_ptr<Window> window, std::string applicationName)
{
    if (!AccessibilityBus::isWanted())
        return nullptr;
    auto bridge = createDetached(std::move(window), std::move(applicationName));
    // The bridge's connection lives on GLib's default context, which the pump runs.
    bridge->m_pump = std::make_unique<GLibContextPump>();
    // On failure the bridge is destroyed here with m_bridgeStarted still false, so its destructor
    // skips atk_bridge_adaptor_cleanup.
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        logLine("kinora: the accessibility bus did not take the window");
        return nullptr;
    }
    bridge->m_bridgeStarted = true;
    // Emits create and activate on the window's object, so a bridge that has just started
    // announces the window.
    if (auto w = bridge->window()) {
        AtkObject* frame = bridge->accessibleFor(w);
        g_signal_emit_by_name(frame, "create");
        g_signal_emit_by_name(frame, "activate");
    }
    bridge->m_pump->requestTurn();
    return bridge;
}

// Clears m_alive first, so a synchronize already posted does nothing, then tears down in reverse:
// observer, adaptor, pump, toolkit. Each object's link to its view is cut before its reference is
// dropped, so an object still held elsewhere no longer reaches the view; the root goes last.
AccessibilityBridge::~AccessibilityBridge()
{
    *m_alive = false;
    AccessibilityObserver::install(nullptr);
    if (m_bridgeStarted)
        atk_bridge_adaptor_cleanup();
    m_pump.reset();
    AtkViewAccessible::uninstallToolkit();
    for (auto& [view, object] : m_objects) {
        if (auto* link = AtkViewAccessible::linkOf(object))
            link->view.reset();
        g_object_unref(object);
    }
    m_objects.clear();
    g_object_unref(m_root);
}

AtkObject* AccessibilityBridge::existingAccessible(const View* view) const
{
    auto it = m_objects.find(view);
    return it == m_objects.end() ? nullptr : it->second;
}

AtkObject* AccessibilityBridge::accessibleFor(const std::shared_ptr<View>& view)
{
    if (!view)
        return nullptr;
    // The map holds the one reference; a caller that keeps the object takes its own, as childrenOf
    // does.
    if (AtkObject* existing = existingAccessible(view.get()))
        return existing;
    AccessibilityDescription description = view->accessibilityDescription();
    AtkObject* object = AtkViewAccessible::create(*this, view, description);
    // What it is now is what the asker learns; changes from here on are announced.
    auto* link = AtkViewAccessible::linkOf(object);
    link->last = std::move(description);
    link->described = true;
    m_objects.emplace(view.get(), object);
    return object;
}

std::vector<std::shared_ptr<View>> AccessibilityBridge::exposedChildren(const View& view)
{
    return exposedChildren(view, view.accessibilityDescription());
}

std::vector<std::shared_ptr<View>> AccessibilityBridge::exposedChildren(const View& view, const AccessibilityDescription& description)
{
    std::vector<std::shared_ptr<View>> children;
    if (description.childrenHidden)
        return children;
    // Hidden and fully transparent views are not there for anyone.
    for (const auto& child : view.subviews())
        if (!child->isHidden() && child->alpha() > 0.01)
            children.push_back(child);
    return children;
}

const std::vector<AtkObject*>& AccessibilityBridge::childrenOf(AtkObject* object)
{
    static const std::vector<AtkObject*> none;
    auto* link = AtkViewAccessible::linkOf(object);
    // Objects without a view link get the shared empty list.
    if (!link)
        return none;
    auto view = link->view.lock();
    // Once the view is gone, the last listed children are answered unchanged.
    if (!view)
        return link->children;
    // What the asker sees now; changes from here on are announced. Whether its subviews
    // are parts of it belongs to its kind, so the last description answers that.
    std::vector<AtkObject*> now;
    for (const auto& child : exposedChildren(*view, link->last))
        now.push_back(ATK_OBJECT(g_object_ref(accessibleFor(child))));
    for (AtkObject* old : link->children)
        g_object_unref(old);
    link->children = std::move(now);
    // From here, synchronize keeps this list current through updateChildren.
    link->childrenKnown = true;
    return link->children;
}

void AccessibilityBridge::windowDidChange(Window& window)
{
    // Changes to other windows are ignored, and any number of changes made before the posted call
    // runs coalesce into one synchronize.
    if (m_synchronizePosted || window.shared_from_this() != m_window.lock())
        return;
    m_synchronizePosted = true;
    std::weak_ptr<bool> alive = m_alive;
    // The weak flag decides whether the call runs, since the bridge may be destroyed before the
    // run loop reaches it.
    RunLoop::main().post([this, alive] {
        if (auto a = alive.lock(); a && *a)
            synchronize();
    });
}

void AccessibilityBridge::viewWillBeDestroyed(const View& view)
{
    auto it = m_objects.find(&view);
    if (it == m_objects.end())
        return;
    AtkObject* object = it->second;
    m_objects.erase(it);
    // Parents that showed it still hold it until they announce it gone.
    if (auto* link = AtkViewAccessible::linkOf(object))
        link->view.reset();
    // The defunct state is announced before the map's reference is released, while the object is
    // certainly still alive.
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(object);
}

void AccessibilityBridge::announceDifferences(AtkObject* object, const AccessibilityDescription& before, const AccessibilityDescription& now)
{
    if (now.role != before.role) {
        // The role field is set before the notify, so a listener that reads the role gets the new
        // one.
        object->role = AtkViewAccessible::atkRole(now.role);
        g_object_notify(G_OBJECT(object), "accessible-role");
    }
    if (now.name != before.name)
        g_object_notify(G_OBJECT(object), "accessible-name");
    if (now.description != before.description)
        g_object_notify(G_OBJECT(object), "accessible-description");
    AtkViewAccessible::announceStates(object, before.states, now.states);
    if (now.value != before.value && AtkViewAccessible::hasValue(object)) {
        g_object_notify(G_OBJECT(object), "accessible-value");
        // Without a value, the signal carries 0.0.
        g_signal_emit_by_name(object, "value-changed", now.value ? now.value->current : 0.0, static_cast<const char*>(nullptr));
    }
    if (now.text != before.text && AtkViewAccessible::hasText(object)) {
        const std::string oldText = before.text ? before.text->text : std::string();
        const std::string newText = now.text ? now.text->text : std::string();
        // A text change is sent as the whole old text removed and the whole new text inserted,
        // measured in characters: "ab" to "abc" sends text-remove 0, 2 then text-insert 0, 3.
        if (oldText != newText) {
            const auto oldLength = static_cast<gint>(AtkViewAccessible::characterOffset(oldText, oldText.size()));
            const auto newLength = static_cast<gint>(AtkViewAccessible::characterOffset(newText, newText.size()));
            if (oldLength > 0)
                g_signal_emit_by_name(object, "text-remove", 0, oldLength, oldText.c_str());
            if (newLength > 0)
                g_signal_emit_by_name(object, "text-insert", 0, newLength, newText.c_str());
        }
        // The caret is announced when it moves or when text first appears; a selection change is
        // announced only when text existed both before and now.
        if (now.text && (!before.text || before.text->caret != now.text->caret))
            g_signal_emit_by_name(object, "text-caret-moved", static_cast<gint>(AtkViewAccessible::characterOffset(newText, now.text->caret)));
        if (now.text && before.text && (before.text->selectionStart != now.text->selectionStart || before.text->selectionEnd != now.text->selectionEnd))
            g_signal_emit_by_name(object, "text-selection-changed");
    }
}

void AccessibilityBridge::updateChildren(AtkObject* object, AccessibleViewLink& link, const View& view, const AccessibilityDescription& description)
{
    // accessibleFor may create objects for new children here, adding them to m_objects.
    std::vector<AtkObject*> now;
    for (const auto& child : exposedChildren(view, description))
        now.push_back(accessibleFor(child));
    std::vector<AtkObject*> before = std::move(link.children);
    link.children.clear();
    // New references are taken before the old ones are released, so a child kept in both lists is
    // never freed in between.
    for (AtkObject* child : now)
        link.children.push_back(ATK_OBJECT(g_object_ref(child)));
    // Removals by their old places (last first, so earlier places stay right), then
    // additions by their new ones.
    for (std::size_t i = before.size(); i-- > 0;)
        if (std::find(now.begin(), now.end(), before[i]) == now.end())
            g_signal_emit_by_name(object, "children-changed::remove", static_cast<guint>(i), before[i]);
    // With A, B, C before and A, C, D now, B is removed at 1, then D is added at 2.
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (std::find(before.begin(), before.end(), now[i]) != before.end())
            continue;
        g_signal_emit_by_name(object, "children-changed::add", static_cast<guint>(i), now[i]);
        // An alert that appears is announced as shown, so a screen reader reads it.
        auto* childLink = AtkViewAccessible::linkOf(now[i]);
        auto childView = childLink ? childLink->view.lock() : nullptr;
        if (childView && isDialogRole(childView->accessibilityDescription().role))
            atk_object_notify_state_change(now[i], ATK_STATE_SHOWING, TRUE);
    }
    for (AtkObject* old : before)
        g_object_unref(old);
}

void AccessibilityBridge::synchronize()
{
    // Cleared first, so a change made while this runs posts another pass.
    m_synchronizePosted = false;
    auto window = m_window.lock();
    if (!window)
        return;
    // The focus: a view that takes it for the first time gets its object now, so the
    // change is announced like any other.
    std::shared_ptr<View> focus = window->keyboardFocus();
    if (!focus)
        focus = window->firstResponder();
    const auto previousFocus = m_focus.lock();
    bool focusIsNew = false;
    // Only a view that had no object yet is announced as focused, after the loop below has
    // described it.
    if (focus && focus != previousFocus && !existingAccessible(focus.get())) {
        accessibleFor(focus);
        focusIsNew = true;
    }
    m_focus = focus;

    // The loop works on a referenced snapshot because updateChildren adds entries to m_objects as
    // it goes. Objects added during the pass are not visited, and they already hold their
    // description from creation.
    std::vector<AtkObject*> objects;
    objects.reserve(m_objects.size());
    for (const auto& [view, object] : m_objects)
        objects.push_back(ATK_OBJECT(g_object_ref(object)));
    for (AtkObject* object : objects) {
        auto* link = AtkViewAccessible::linkOf(object);
        auto view = link ? link->view.lock() : nullptr;
        if (!view)
            continue;
        AccessibilityDescription now = view->accessibilityDescription();
        if (link->described)
            announceDifferences(object, link->last, now);
        if (link->childrenKnown)
            updateChildren(object, *link, *view, now);
        link->last = std::move(now);
        link->described = true;
    }
    for (AtkObject* object : objects)
        g_object_unref(object);
    if (focusIsNew)
        if (AtkObject* object = existingAccessible(focus.get()))
            atk_object_notify_state_change(object, ATK_STATE_FOCUSED, TRUE);
    // Sources the bridge attached while sending do not wake GLib's watcher by themselves.
    if (m_pump)
        m_pump->requestTurn();
}

} // namespace platform::ui
