#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

enum class BarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize, Bookmarks, Search, Refresh, Stop,
    Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo, PageCurl
};
enum class BarButtonItemStyle { Plain, Bordered, Done };

// A button of a navigation bar or toolbar. Not a view itself: the bar that shows it
// asks for its view (a button made on demand, or the custom view). Own it through
// std::shared_ptr; its action receives the item.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem(std::string title, BarButtonItemStyle, Action = {});
    BarButtonItem(Image::Pointer image, BarButtonItemStyle, Action = {});
    BarButtonItem(BarButtonSystemItem, Action = {});
    explicit BarButtonItem(std::shared_ptr<View> customView);

    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    Image::Pointer image() const { return m_image; }
    void setImage(Image::Pointer);
    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle);
    std::optional<BarButtonSystemItem> systemItem() const { return m_systemItem; }
    bool isSpace() const;
    std::shared_ptr<View> customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View>);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    std::optional<Color> tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<Color>);
    const std::string& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string id);

    void setAction(Action action) { m_action = std::move(action); }
    // Calls the action as a tap would.
    void performAction();

    // The view a bar shows: the custom view, or a button made once; nullptr for spaces.
    std::shared_ptr<View> view();
    // The title a system item shows.
    static std::string titleForSystemItem(BarButtonSystemItem);

private:
    void updateButton();

    std::string m_title;
    Image::Pointer m_image;
    BarButtonItemStyle m_style { BarButtonItemStyle::Plain };
    std::optional<BarButtonSystemItem> m_systemItem;
    std::shared_ptr<View> m_customView;
    std::shared_ptr<Button> m_button;
    bool m_enabled { true };
    int m_tag { 0 };
    double m_width { 0 };
    std::optional<Color> m_tintColor;
    std::string m_accessibilityIdentifier;
    Action m_action;
};

} // namespace platform::ui
