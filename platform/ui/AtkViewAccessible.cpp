/*
 * Exposes the toolkit's views to ATK as GObject accessibles, so a screen reader reached through
 * atk-bridge can read and drive them. AtkViewAccessible::create picks one of four subtypes by the
 * view's kind and description; each object holds a heap AccessibleViewLink with a weak view and
 * the bridge, and every getter asks the live view for a fresh AccessibilityDescription, so a
 * vanished view reads as empty or defunct. The bridge supplies children and maps views back to
 * their accessibles, while a separate application object is the root whose only child is the
 * window. Actions and value changes are posted to the main run loop instead of running inside the
 * ATK call. installToolkit must run before atk-bridge starts, since it fills AtkUtil's hooks that
 * hand out the root and install global signal listeners.
 */
#include "platform/ui/AtkViewAccessible.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AccessibilityBridge.h"
#include "platform/ui/AccessibleViewLink.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace platform::ui::atkdetail {

// The instance and class structures GObject wants, one per type.
struct KinoraAccessible {
    // Must stay first so the struct can be cast to and from AtkObject.
    AtkObject parent;
    // Owned by this object: created in create() and deleted in kinoraFinalize.
    AccessibleViewLink* link;
};
struct KinoraAccessibleClass {
    AtkObjectClass parentClass;
};
struct KinoraTextAccessible {
    KinoraAccessible parent;
};
struct KinoraTextAccessibleClass {
    KinoraAccessibleClass parentClass;
};
struct KinoraValueAccessible {
    KinoraAccessible parent;
};
struct KinoraValueAccessibleClass {
    KinoraAccessibleClass parentClass;
};
struct KinoraWindowAccessible {
    KinoraAccessible parent;
};
struct KinoraWindowAccessibleClass {
    KinoraAccessibleClass parentClass;
};
struct KinoraApplicationAccessible {
    AtkObject parent;
    // Not owned; the bridge must outlive the application object.
    AccessibilityBridge* bridge;
};
struct KinoraApplicationAccessibleClass {
    AtkObjectClass parentClass;
};

static void kinora_component_init(AtkComponentIface*);
static void kinora_action_init(AtkActionIface*);
static void kinora_text_init(AtkTextIface*);
static void kinora_value_init(AtkValueIface*);
static void kinora_window_init(AtkWindowIface*) {}

// The base type carries Component and Action; the text, value and window subtypes add one
// interface each on top of it.
G_DEFINE_TYPE_WITH_CODE(KinoraAccessible, kinora_accessible, ATK_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, kinora_component_init) G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, kinora_action_init))
G_DEFINE_TYPE_WITH_CODE(KinoraTextAccessible, kinora_text_accessible, kinora_accessible_get_type(), G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, kinora_text_init))
G_DEFINE_TYPE_WITH_CODE(KinoraValueAccessible, kinora_value_accessible, kinora_accessible_get_type(), G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, kinora_value_init))
G_DEFINE_TYPE_WITH_CODE(KinoraWindowAccessible, kinora_window_accessible, kinora_accessible_get_type(), G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, kinora_window_init))
G_DEFINE_TYPE(KinoraApplicationAccessible, kinora_application_accessible, ATK_TYPE_OBJECT)

static AccessibleViewLink* linkFor(gpointer object)
{
    // Application objects are not of this type, so they and foreign objects get nullptr here.
    if (!G_TYPE_CHECK_INSTANCE_TYPE(object, kinora_accessible_get_type()))
        return nullptr;
    return reinterpret_cast<KinoraAccessible*>(object)->link;
}

static std::shared_ptr<View> viewFor(gpointer object)
{
    auto* link = linkFor(object);
    // The link's view is weak, so an accessible never keeps its view alive.
    return link ? link->view.lock() : nullptr;
}

// The description as of now, or nothing for an object whose view is gone.
static std::optional<AccessibilityDescription> describe(gpointer object)
{
    auto view = viewFor(object);
    if (!view)
        return std::nullopt;
    return view->accessibilityDescription();
}

// View objects ---------------------------------------------------------------------------

static const gchar* kinoraGetName(AtkObject* object)
{
    auto* link = linkFor(object);
    auto d = describe(object);
    if (!link || !d)
        return nullptr;
    // Copying into the link keeps the returned pointer valid after return, but the next call on
    // the same object may invalidate it.
    link->nameBuffer = d->name;
    return link->nameBuffer.c_str();
}

static const gchar* kinoraGetDescription(AtkObject* object)
{
    auto* link = linkFor(object);
    auto d = describe(object);
    if (!link || !d)
        return nullptr;
    link->descriptionBuffer = d->description;
    return link->descriptionBuffer.c_str();
}

static AtkObject* kinoraGetParent(AtkObject* object)
{
    auto* link = linkFor(object);
    auto view = viewFor(object);
    if (!link || !view)
        return nullptr;
    // The window's parent is the application root, not a view.
    if (auto window = link->bridge->window(); window && window.get() == view.get())
        return link->bridge->root();
    auto parent = view->superview();
    // A view with no superview that is not the window has no parent.
    return parent ? link->bridge->accessibleFor(parent) : nullptr;
}

static gint kinoraGetNChildren(AtkObject* object)
{
    auto* link = linkFor(object);
    if (!link || !link->view.lock())
        return 0;
    return static_cast<gint>(link->bridge->childrenOf(object).size());
}

static AtkObject* kinoraRefChild(AtkObject* object, gint index)
{
    auto* link = linkFor(object);
    if (!link || !link->view.lock() || index < 0)
        return nullptr;
    const auto& children = link->bridge->childrenOf(object);
    if (static_cast<std::size_t>(index) >= children.size())
        return nullptr;
    // ATK's ref_child hands the caller a new reference, hence the ref.
    return ATK_OBJECT(g_object_ref(children[static_cast<std::size_t>(index)]));
}

static gint kinoraGetIndexInParent(AtkObject* object)
{
    auto* link = linkFor(object);
    if (!link)
        return -1;
    AtkObject* parent = kinoraGetParent(object);
    if (!parent)
        return -1;
    // The application has only the window as child, so the window's index is 0.
    if (parent == link->bridge->root())
        return 0;
    const auto& siblings = link->bridge->childrenOf(parent);
    const auto it = std::find(siblings.begin(), siblings.end(), object);
    return it == siblings.end() ? -1 : static_cast<gint>(it - siblings.begin());
}

static AtkRole kinoraGetRole(AtkObject* object)
{
    auto d = describe(object);
    return d ? AtkViewAccessible::atkRole(d->role) : ATK_ROLE_UNKNOWN;
}

// States are bit flags; Enabled appears twice because ATK reports it both as enabled and as
// sensitive.
static const std::pair<AccessibilityState, AtkStateType> kStateMap[] = {
    { AccessibilityStateEnabled, ATK_STATE_ENABLED },
    { AccessibilityStateEnabled, ATK_STATE_SENSITIVE },
    { AccessibilityStateFocusable, ATK_STATE_FOCUSABLE },
    { AccessibilityStateFocused, ATK_STATE_FOCUSED },
    { AccessibilityStateSelectable, ATK_STATE_SELECTABLE },
    { AccessibilityStateSelected, ATK_STATE_SELECTED },
    { AccessibilityStateCheckable, ATK_STATE_CHECKABLE },
    { AccessibilityStateChecked, ATK_STATE_CHECKED },
    { AccessibilityStateShowing, ATK_STATE_SHOWING },
    { AccessibilityStateVisible, ATK_STATE_VISIBLE },
    { AccessibilityStateBusy, ATK_STATE_BUSY },
    { AccessibilityStateEditable, ATK_STATE_EDITABLE },
    { AccessibilityStateMultiLine, ATK_STATE_MULTI_LINE },
    { AccessibilityStatePressed, ATK_STATE_PRESSED },
    { AccessibilityStateModal, ATK_STATE_MODAL },
};

static AtkStateSet* kinoraRefStateSet(AtkObject* object)
{
    AtkStateSet* set = atk_state_set_new();
    auto d = describe(object);
    if (!d) {
        // A gone view reports only DEFUNCT.
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    for (const auto& [state, atkState] : kStateMap)
        if (d->has(state))
            atk_state_set_add_state(set, atkState);
    // ATK has no "not multi-line" flag, so editable text that is not multi-line is marked
    // SINGLE_LINE.
    if (d->text && !d->has(AccessibilityStateMultiLine) && d->has(AccessibilityStateEditable))
        atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
    // A frame on screen counts as the active one.
    if (d->role == AccessibilityRole::Frame && d->has(AccessibilityStateShowing))
        atk_state_set_add_state(set, ATK_STATE_ACTIVE);
    return set;
}

static AtkAttributeSet* kinoraGetAttributes(AtkObject* object)
{
    auto view = viewFor(object);
    AtkAttributeSet* attributes = nullptr;
    auto add = [&](const char* name, const std::string& value) {
        // Allocated with GLib so the caller can free the set with atk_attribute_set_free.
        auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
        attribute->name = g_strdup(name);
        attribute->value = g_strdup(value.c_str());
        // Prepending reverses order: "id", when set, comes before "toolkit".
        attributes = g_slist_prepend(attributes, attribute);
    };
    add("toolkit", "kinora");
    if (view && !view->accessibilityIdentifier().empty())
        add("id", view->accessibilityIdentifier());
    return attributes;
}

static void kinoraFinalize(GObject* object)
{
    auto* self = reinterpret_cast<KinoraAccessible*>(object);
    if (self->link) {
        // The link holds a reference on each child, released here before the link itself is freed.
        for (AtkObject* child : self->link->children)
            g_object_unref(child);
        delete self->link;
        self->link = nullptr;
    }
    // Chaining up lets AtkObject and GObject finish their own teardown.
    G_OBJECT_CLASS(kinora_accessible_parent_class)->finalize(object);
}

static void kinora_accessible_class_init(KinoraAccessibleClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = kinoraFinalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = kinoraGetName;
    atk->get_description = kinoraGetDescription;
    atk->get_parent = kinoraGetParent;
    atk->get_n_children = kinoraGetNChildren;
    atk->ref_child = kinoraRefChild;
    atk->get_index_in_parent = kinoraGetIndexInParent;
    atk->get_role = kinoraGetRole;
    atk->ref_state_set = kinoraRefStateSet;
    atk->get_attributes = kinoraGetAttributes;
}

// Stays null until create() attaches a link, so linkFor can return null for an unfinished object.
static void kinora_accessible_init(KinoraAccessible* self) { self->link = nullptr; }
static void kinora_text_accessible_class_init(KinoraTextAccessibleClass*) {}
static void kinora_text_accessible_init(KinoraTextAccessible*) {}
static void kinora_value_accessible_class_init(KinoraValueAccessibleClass*) {}
static void kinora_value_accessible_init(KinoraValueAccessible*) {}
static void kinora_window_accessible_class_init(KinoraWindowAccessibleClass*) {}
static void kinora_window_accessible_init(KinoraWindowAccessible*) {}

// Component --------------------------------------------------------------------------------

static void kinoraGetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coordinates)
{
    auto d = describe(component);
    auto view = viewFor(component);
    // The description's bounds are treated as screen coordinates; a gone view gives an all-zero
    // box.
    Rect r = d ? d->bounds : Rect {};
    if (view && view->window() && coordinates == ATK_XY_WINDOW)
        r.origin = r.origin - view->window()->screenOrigin();
    // Parent-relative: subtract the superview's own described origin, e.g. a child at (120, 40)
    // inside a parent at (100, 30) reports (20, 10).
    if (view && coordinates == ATK_XY_PARENT)
        if (auto parent = view->superview())
            r.origin = r.origin - parent->accessibilityDescription().bounds.origin;
    // Each output pointer is optional; only the ones given are filled.
    if (x)
        *x = static_cast<gint>(std::lround(r.x()));
    if (y)
        *y = static_cast<gint>(std::lround(r.y()));
    if (width)
        *width = static_cast<gint>(std::lround(r.width()));
    if (height)
        *height = static_cast<gint>(std::lround(r.height()));
}

static gboolean kinoraGrabFocus(AtkComponent* component)
{
    auto view = viewFor(component);
    Window* window = view ? view->window() : nullptr;
    // Refuses views the window would not give keyboard focus to, and views not in a window.
    if (!window || !Window::isKeyboardFocusable(*view))
        return FALSE;
    // Keyboard focus is set first; first-responder status is added only where the view accepts it.
    window->setKeyboardFocus(view);
    if (view->canBecomeFirstResponder())
        view->becomeFirstResponder();
    return TRUE;
}

static AtkObject* kinoraRefAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType coordinates)
{
    auto* link = linkFor(component);
    auto view = viewFor(component);
    Window* window = view ? view->window() : nullptr;
    if (!link || !window)
        return nullptr;
    Point point { double(x), double(y) };
    // Screen points are made window-relative; any other coordinate type is taken as window
    // coordinates already.
    if (coordinates == ATK_XY_SCREEN)
        point = point - window->screenOrigin();
    auto hit = window->hitTest(point, nullptr);
    // Only hits inside this object's view count; other views answer for their own subtrees.
    if (!hit || !hit->isDescendantOfView(view.get()))
        return nullptr;
    // The innermost view an assistive technology sees (not a button's title label).
    for (auto v = hit; v && v != view; v = v->superview()) {
        bool exposed = true;
        for (auto a = v->superview(); a && exposed; a = a->superview()) {
            if (a->accessibilityDescription().childrenHidden)
                exposed = false;
            if (a == view)
                break;
        }
        if (exposed)
            return ATK_OBJECT(g_object_ref(link->bridge->accessibleFor(v)));
    }
    return nullptr;
}

static gboolean kinoraScrollTo(AtkComponent* component, AtkScrollType)
{
    auto view = viewFor(component);
    if (!view)
        return FALSE;
    for (auto v = view->superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v.get())) {
            // The view's bounds are converted into the scroll view's coordinates before asking it
            // to show them.
            scroll->scrollRectToVisible(view->convertRectToView(view->bounds(), scroll), false);
            return TRUE;
        }
    return FALSE;
}

static void kinora_component_init(AtkComponentIface* iface)
{
    iface->get_extents = kinoraGetExtents;
    iface->grab_focus = kinoraGrabFocus;
    iface->ref_accessible_at_point = kinoraRefAccessibleAtPoint;
    iface->scroll_to = kinoraScrollTo;
}

// Action -----------------------------------------------------------------------------------

static gint kinoraGetNActions(AtkAction* action)
{
    auto d = describe(action);
    // At most one action, present when the description names one.
    return d && !d->action.empty() ? 1 : 0;
}

static const gchar* kinoraGetActionName(AtkAction* action, gint index)
{
    auto* link = linkFor(action);
    auto d = describe(action);
    if (!link || !d || index != 0 || d->action.empty())
        return nullptr;
    // Interned: the string must outlive the call.
    return g_intern_string(d->action.c_str());
}

// Returns TRUE once the activation is queued; whether it runs depends on the view still existing
// on the later turn.
static gboolean kinoraDoAction(AtkAction* action, gint index)
{
    auto view = viewFor(action);
    if (!view || index != 0)
        return FALSE;
    // On a later turn, as a tap would arrive, not inside the bus's call.
    std::weak_ptr<View> weak = view;
    RunLoop::main().post([weak] {
        if (auto v = weak.lock())
            v->accessibilityActivate();
    });
    return TRUE;
}

static void kinora_action_init(AtkActionIface* iface)
{
    iface->get_n_actions = kinoraGetNActions;
    iface->get_name = kinoraGetActionName;
    // The action name doubles as the localized name.
    iface->get_localized_name = kinoraGetActionName;
    iface->do_action = kinoraDoAction;
}

// Text -------------------------------------------------------------------------------------

static std::optional<AccessibilityDescription::Text> textOf(gpointer object)
{
    auto d = describe(object);
    if (!d || !d->text)
        return std::nullopt;
    return d->text;
}

// Offsets arrive in characters and are turned into byte offsets; an end below zero means "to the
// end". For example "héllo" with start 1 and end 3 takes bytes 1 to 4, "él". An empty or reversed
// range gives an empty string, and the result is the caller's to free.
static gchar* kinoraGetText(AtkText* object, gint start, gint end)
{
    auto text = textOf(object);
    if (!text)
        return g_strdup("");
    const std::size_t from = AtkViewAccessible::byteOffset(text->text, start);
    const std::size_t to = end < 0 ? text->text.size() : AtkViewAccessible::byteOffset(text->text, end);
    return g_strdup(text->text.substr(from, to > from ? to - from : 0).c_str());
}

static gint kinoraGetCharacterCount(AtkText* object)
{
    auto text = textOf(object);
    // The character count is the character offset of the text's end.
    return text ? static_cast<gint>(AtkViewAccessible::characterOffset(text->text, text->text.size())) : 0;
}

static gint kinoraGetCaretOffset(AtkText* object)
{
    auto text = textOf(object);
    // The caret is kept as a byte offset and reported in characters; -1 means no text.
    return text ? static_cast<gint>(AtkViewAccessible::characterOffset(text->text, text->caret)) : -1;
}

static gunichar kinoraGetCharacterAtOffset(AtkText* object, gint offset)
{
    auto text = textOf(object);
    if (!text)
        return 0;
    const std::size_t at = AtkViewAccessible::byteOffset(text->text, offset);
    // An offset at or past the end yields 0.
    return at < text->text.size() ? g_utf8_get_char(text->text.c_str() + at) : 0;
}

static gint kinoraGetNSelections(AtkText* object)
{
    auto text = textOf(object);
    // At most one selection, and only a non-empty one counts.
    return text && text->selectionEnd > text->selectionStart ? 1 : 0;
}

static gchar* kinoraGetSelection(AtkText* object, gint index, gint* start, gint* end)
{
    auto text = textOf(object);
    if (!text || index != 0 || text->selectionEnd <= text->selectionStart)
        return nullptr;
    *start = static_cast<gint>(AtkViewAccessible::characterOffset(text->text, text->selectionStart));
    *end = static_cast<gint>(AtkViewAccessible::characterOffset(text->text, text->selectionEnd));
    // Selection bounds are byte offsets, so the text is cut by bytes while the reported start and
    // end are in characters.
    return g_strdup(text->text.substr(text->selectionStart, text->selectionEnd - text->selectionStart).c_str());
}

static gchar* kinoraGetStringAtOffset(AtkText* object, gint offset, AtkTextGranularity granularity, gint* start, gint* end)
{
    auto text = textOf(object);
    *start = *end = 0;
    if (!text)
        return g_strdup("");
    const std::string& s = text->text;
    // Offsets past the end are clamped to the end.
    const std::size_t at = std::min(AtkViewAccessible::byteOffset(s, offset), s.size());
    std::size_t from = 0;
    std::size_t to = s.size();
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        from = at;
        // One UTF-8 character, however many bytes it takes; at the end the span is empty.
        to = at < s.size() ? static_cast<std::size_t>(g_utf8_next_char(s.c_str() + at) - s.c_str()) : at;
    } else if (granularity == ATK_TEXT_GRANULARITY_WORD) {
        // A word runs back to just after the previous whitespace and forward over the word and
        // then its trailing whitespace; in "ab cd" offset 1 gives "ab " with start 0 and end 3.
        // Whitespace is tested byte by byte.
        from = at;
        while (from > 0 && !std::isspace(static_cast<unsigned char>(s[from - 1])))
            --from;
        to = at;
        while (to < s.size() && !std::isspace(static_cast<unsigned char>(s[to])))
            ++to;
        while (to < s.size() && std::isspace(static_cast<unsigned char>(s[to])))
            ++to;
    }
    // Sentences, lines and paragraphs: the whole text (fields and labels are short).
    *start = static_cast<gint>(AtkViewAccessible::characterOffset(s, from));
    *end = static_cast<gint>(AtkViewAccessible::characterOffset(s, to));
    return g_strdup(s.substr(from, to - from).c_str());
}

static gchar* kinoraGetTextAtOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end)
{
    // Boundaries other than character and word fall to line granularity, which returns the whole
    // text; word start and word end give the same span.
    AtkTextGranularity granularity = ATK_TEXT_GRANULARITY_LINE;
    if (boundary == ATK_TEXT_BOUNDARY_CHAR)
        granularity = ATK_TEXT_GRANULARITY_CHAR;
    else if (boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END)
        granularity = ATK_TEXT_GRANULARITY_WORD;
    return kinoraGetStringAtOffset(object, offset, granularity, start, end);
}

// The offset is ignored; every character reports the extents of the whole object.
static void kinoraGetCharacterExtents(AtkText* object, gint, gint* x, gint* y, gint* width, gint* height, AtkCoordType coordinates)
{
    // The whole text's box: good enough to point a magnifier at.
    kinoraGetExtents(ATK_COMPONENT(object), x, y, width, height, coordinates);
}

static void kinora_text_init(AtkTextIface* iface)
{
    iface->get_text = kinoraGetText;
    iface->get_character_count = kinoraGetCharacterCount;
    iface->get_caret_offset = kinoraGetCaretOffset;
    iface->get_character_at_offset = kinoraGetCharacterAtOffset;
    iface->get_n_selections = kinoraGetNSelections;
    iface->get_selection = kinoraGetSelection;
    iface->get_string_at_offset = kinoraGetStringAtOffset;
    iface->get_text_at_offset = kinoraGetTextAtOffset;
    iface->get_character_extents = kinoraGetCharacterExtents;
}

// Value ------------------------------------------------------------------------------------

static std::optional<AccessibilityDescription::Value> valueOf(gpointer object)
{
    auto d = describe(object);
    if (!d || !d->value)
        return std::nullopt;
    return d->value;
}

static void setDouble(GValue* out, double v)
{
    // g_value_init requires a zero-filled GValue, so whatever the caller passed is cleared first.
    memset(out, 0, sizeof(GValue));
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, v);
}

static void kinoraGetCurrentValue(AtkValue* object, GValue* out)
{
    auto value = valueOf(object);
    // A view without a value reports 0 for current, minimum and maximum.
    setDouble(out, value ? value->current : 0);
}

static void kinoraGetMinimumValue(AtkValue* object, GValue* out)
{
    auto value = valueOf(object);
    setDouble(out, value ? value->minimum : 0);
}

static void kinoraGetMaximumValue(AtkValue* object, GValue* out)
{
    auto value = valueOf(object);
    setDouble(out, value ? value->maximum : 0);
}

// The new value is applied on a later main-loop turn, and only if the view still exists.
static void kinoraSetValue(AtkValue* object, gdouble newValue)
{
    auto view = viewFor(object);
    if (!view)
        return;
    std::weak_ptr<View> weak = view;
    RunLoop::main().post([weak, newValue] {
        if (auto v = weak.lock())
            v->accessibilitySetValue(newValue);
    });
}

static gboolean kinoraSetCurrentValue(AtkValue* object, const GValue* value)
{
    // Only double GValues are accepted; TRUE means the change is queued, not yet applied.
    if (!G_VALUE_HOLDS_DOUBLE(value))
        return FALSE;
    kinoraSetValue(object, g_value_get_double(value));
    return TRUE;
}

static void kinoraGetValueAndText(AtkValue* object, gdouble* current, gchar** text)
{
    auto value = valueOf(object);
    if (current)
        *current = value ? value->current : 0;
    // No text form of the value is offered.
    if (text)
        *text = nullptr;
}

static AtkRange* kinoraGetRange(AtkValue* object)
{
    auto value = valueOf(object);
    // The range is a new object for the caller; no value means no range.
    return value ? atk_range_new(value->minimum, value->maximum, nullptr) : nullptr;
}

static void kinora_value_init(AtkValueIface* iface)
{
    iface->get_current_value = kinoraGetCurrentValue;
    iface->get_minimum_value = kinoraGetMinimumValue;
    iface->get_maximum_value = kinoraGetMaximumValue;
    iface->set_current_value = kinoraSetCurrentValue;
    iface->get_value_and_text = kinoraGetValueAndText;
    iface->get_range = kinoraGetRange;
    iface->set_value = kinoraSetValue;
}

// Application ------------------------------------------------------------------------------

static AccessibilityBridge* bridgeOfApplication(AtkObject* object)
{
    // Valid only for application objects; the cast is unchecked.
    return reinterpret_cast<KinoraApplicationAccessible*>(object)->bridge;
}

static const gchar* applicationGetName(AtkObject* object) { return bridgeOfApplication(object)->applicationName().c_str(); }

// The application has one child, the window, when there is one.
static gint applicationGetNChildren(AtkObject* object) { return bridgeOfApplication(object)->window() ? 1 : 0; }

static AtkObject* applicationRefChild(AtkObject* object, gint index)
{
    auto window = bridgeOfApplication(object)->window();
    if (!window || index != 0)
        return nullptr;
    // A new reference for the caller, as ref_child requires.
    return ATK_OBJECT(g_object_ref(bridgeOfApplication(object)->accessibleFor(window)));
}

static AtkObject* applicationGetParent(AtkObject*) { return nullptr; }
static AtkRole applicationGetRole(AtkObject*) { return ATK_ROLE_APPLICATION; }
static gint applicationGetIndexInParent(AtkObject*) { return -1; }

static void kinora_application_accessible_class_init(KinoraApplicationAccessibleClass* klass)
{
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = applicationGetName;
    atk->get_n_children = applicationGetNChildren;
    atk->ref_child = applicationRefChild;
    atk->get_parent = applicationGetParent;
    atk->get_role = applicationGetRole;
    atk->get_index_in_parent = applicationGetIndexInParent;
}

static void kinora_application_accessible_init(KinoraApplicationAccessible* self) { self->bridge = nullptr; }

// Toolkit hooks ----------------------------------------------------------------------------

static AtkObject* g_toolkitRoot = nullptr;
// The emission hooks atk-bridge asked for, by the id handed back to it.
static std::map<guint, std::pair<guint, gulong>> g_listeners;
// Starts at 1 so that 0 can mean the listener was not installed.
static guint g_nextListener = 1;

static AtkObject* toolkitGetRoot() { return g_toolkitRoot; }
static const gchar* toolkitGetName() { return "kinora"; }
static const gchar* toolkitGetVersion() { return "1"; }

// "Toolkit:Type:signal" (or "Toolkit:Type:signal:detail"): an emission hook on the signal
// of that ATK type, as GTK installs them, so atk-bridge hears every object's signals.
static guint toolkitAddGlobalEventListener(GSignalEmissionHook listener, const gchar* eventType)
{
    // At most four parts; a fourth "detail" part is split off but not used in the lookup.
    gchar** parts = g_strsplit(eventType, ":", 4);
    guint id = 0;
    // Fewer than three parts, an unknown type or an unknown signal all return 0 and install
    // nothing.
    if (parts[0] && parts[1] && parts[2]) {
        const GType type = g_type_from_name(parts[1]);
        if (type) {
            // The type's signals exist once its class or interface has been made.
            const bool isInterface = G_TYPE_IS_INTERFACE(type);
            gpointer klass = isInterface ? g_type_default_interface_ref(type) : g_type_class_ref(type);
            const guint signal = g_signal_lookup(parts[2], type);
            if (signal) {
                // The hook gets its own copy of the event string as data, freed with g_free when
                // the hook is removed.
                const gulong hook = g_signal_add_emission_hook(signal, 0, listener, g_strdup(eventType), g_free);
                id = g_nextListener++;
                g_listeners[id] = { signal, hook };
            }
            // The class or interface reference was needed only for the lookup and is dropped
            // afterwards.
            if (isInterface)
                g_type_default_interface_unref(klass);
            else
                g_type_class_unref(klass);
        }
    }
    g_strfreev(parts);
    return id;
}

static void toolkitRemoveGlobalEventListener(guint id)
{
    // Unknown or already-removed ids are ignored.
    auto it = g_listeners.find(id);
    if (it == g_listeners.end())
        return;
    g_signal_remove_emission_hook(it->second.first, it->second.second);
    g_listeners.erase(it);
}

} // namespace platform::ui::atkdetail

namespace platform::ui {

using namespace atkdetail;

AtkObject* AtkViewAccessible::create(AccessibilityBridge& bridge, const std::shared_ptr<View>& view, const AccessibilityDescription& description)
{
    GType type = kinora_accessible_get_type();
    // Window is checked first, then text, then value, so a description with both text and value
    // gets only the text interface.
    if (dynamic_cast<Window*>(view.get()))
        type = kinora_window_accessible_get_type();
    else if (description.text)
        type = kinora_text_accessible_get_type();
    else if (description.value)
        type = kinora_value_accessible_get_type();
    auto* object = static_cast<KinoraAccessible*>(g_object_new(type, nullptr));
    // The link's view is a weak reference, so the accessible may outlive its view.
    object->link = new AccessibleViewLink;
    object->link->bridge = &bridge;
    object->link->view = view;
    AtkObject* atk = ATK_OBJECT(object);
    // The initial role is stored on the object; kinoraGetRole recomputes it from the live
    // description on each query.
    atk->role = atkRole(description.role);
    return atk;
}

AtkObject* AtkViewAccessible::createApplication(AccessibilityBridge& bridge)
{
    auto* object = static_cast<KinoraApplicationAccessible*>(g_object_new(kinora_application_accessible_get_type(), nullptr));
    // The bridge is not owned; it must outlive this object.
    object->bridge = &bridge;
    AtkObject* atk = ATK_OBJECT(object);
    atk->role = ATK_ROLE_APPLICATION;
    return atk;
}

AccessibleViewLink* AtkViewAccessible::linkOf(AtkObject* object) { return linkFor(object); }

// This reflects the type chosen at creation, not the current description.
bool AtkViewAccessible::hasText(AtkObject* object) { return ATK_IS_TEXT(object); }

bool AtkViewAccessible::hasValue(AtkObject* object) { return ATK_IS_VALUE(object); }

AtkRole AtkViewAccessible::atkRole(AccessibilityRole role)
{
    // Roles without a case here fall through to ATK_ROLE_UNKNOWN.
    switch (role) {
    case AccessibilityRole::Panel:
        return ATK_ROLE_PANEL;
    case AccessibilityRole::Frame:
        return ATK_ROLE_FRAME;
    case AccessibilityRole::PushButton:
        return ATK_ROLE_PUSH_BUTTON;
    case AccessibilityRole::ToggleButton:
        return ATK_ROLE_TOGGLE_BUTTON;
    case AccessibilityRole::CheckBox:
        return ATK_ROLE_CHECK_BOX;
    case AccessibilityRole::Slider:
        return ATK_ROLE_SLIDER;
    case AccessibilityRole::PageTabList:
        return ATK_ROLE_PAGE_TAB_LIST;
    case AccessibilityRole::PageTab:
        return ATK_ROLE_PAGE_TAB;
    case AccessibilityRole::Table:
        return ATK_ROLE_TABLE;
    case AccessibilityRole::TableRow:
        return ATK_ROLE_TABLE_ROW;
    case AccessibilityRole::List:
        return ATK_ROLE_LIST;
    case AccessibilityRole::ListItem:
        return ATK_ROLE_LIST_ITEM;
    case AccessibilityRole::Label:
        return ATK_ROLE_LABEL;
    case AccessibilityRole::Entry:
        return ATK_ROLE_ENTRY;
    case AccessibilityRole::PasswordText:
        return ATK_ROLE_PASSWORD_TEXT;
    case AccessibilityRole::Image:
        return ATK_ROLE_IMAGE;
    case AccessibilityRole::ScrollPane:
        return ATK_ROLE_SCROLL_PANE;
    case AccessibilityRole::Dialog:
        return ATK_ROLE_DIALOG;
    case AccessibilityRole::Alert:
        return ATK_ROLE_ALERT;
    case AccessibilityRole::Menu:
        return ATK_ROLE_MENU;
    case AccessibilityRole::MenuItem:
        return ATK_ROLE_MENU_ITEM;
    case AccessibilityRole::ProgressBar:
        return ATK_ROLE_PROGRESS_BAR;
    case AccessibilityRole::ToolBar:
        return ATK_ROLE_TOOL_BAR;
    }
    return ATK_ROLE_UNKNOWN;
}

void AtkViewAccessible::announceStates(AtkObject* object, unsigned before, unsigned now)
{
    // Only flipped bits are announced; e.g. going from Enabled|Focused to Enabled notifies FOCUSED
    // as false, while a change of Enabled notifies both ENABLED and SENSITIVE.
    const unsigned changed = before ^ now;
    if (!changed)
        return;
    for (const auto& [state, atkState] : kStateMap)
        if (changed & state)
            atk_object_notify_state_change(object, atkState, (now & state) != 0);
}

// Fills AtkUtil's class hooks so atk-bridge finds this root and toolkit; it must run before
// atk-bridge starts.
void AtkViewAccessible::installToolkit(AtkObject* root)
{
    g_toolkitRoot = root;
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = toolkitGetRoot;
    util->get_toolkit_name = toolkitGetName;
    util->get_toolkit_version = toolkitGetVersion;
    util->add_global_event_listener = toolkitAddGlobalEventListener;
    util->remove_global_event_listener = toolkitRemoveGlobalEventListener;
    // The class reference is kept: the hooks stay for the process.
}

void AtkViewAccessible::uninstallToolkit()
{
    // Drops every installed emission hook; the AtkUtil hooks stay in place, and get_root then
    // returns nullptr.
    for (const auto& [id, hook] : g_listeners)
        g_signal_remove_emission_hook(hook.first, hook.second);
    g_listeners.clear();
    g_toolkitRoot = nullptr;
}

long AtkViewAccessible::characterOffset(const std::string& text, std::size_t byteOffset)
{
    // Byte offsets past the end count as the end; e.g. in "héllo" byte 3 is character 2.
    byteOffset = std::min(byteOffset, text.size());
    return g_utf8_pointer_to_offset(text.c_str(), text.c_str() + byteOffset);
}

std::size_t AtkViewAccessible::byteOffset(const std::string& text, long characterOffset)
{
    // Negative and zero offsets map to byte 0 and offsets at or past the length to the end; e.g.
    // in "héllo" character 2 is byte 3.
    if (characterOffset <= 0)
        return 0;
    const long length = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
    if (characterOffset >= length)
        return text.size();
    return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), characterOffset) - text.c_str());
}

} // namespace platform::ui
