/*
 * Holds the title, images, badge, tag and enabled flag of one tab. Every setter except setTag
 * calls changed(), which runs the single change handler. A tab bar installs that handler to redraw
 * the matching button.
 */
#pragma once

#include "platform/ui/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::ui {

enum class TabBarSystemItem { More, Favorites, Featured, TopRated, Recents, Contacts, History, Bookmarks, Search, Downloads, MostRecent, MostViewed };

// The title, image and badge of one tab. The tab bar showing it listens for changes.
class TabBarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, Image::Pointer image, int tag = 0) : m_title(std::move(title)), m_image(std::move(image)), m_tag(tag) {}

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); changed(); }
    Image::Pointer image() const { return m_image; }
    void setImage(Image::Pointer image) { m_image = std::move(image); changed(); }
    Image::Pointer selectedImage() const { return m_selectedImage; }
    void setSelectedImage(Image::Pointer image) { m_selectedImage = std::move(image); changed(); }
    // The badge text, or none for no badge.
    const std::optional<std::string>& badgeValue() const { return m_badgeValue; }
    void setBadgeValue(std::optional<std::string> badge) { m_badgeValue = std::move(badge); changed(); }
    int tag() const { return m_tag; }
    // No change notice is sent, since the tag does not affect drawing.
    void setTag(int tag) { m_tag = tag; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; changed(); }

    // Holds one handler only. A new handler replaces the old one, and an empty function clears it.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

private:
    void changed()
    {
        if (m_changeHandler) {
            // The handler is copied before it runs. If it calls setChangeHandler, the function
            // being executed is not destroyed mid-call.
            const auto handler = m_changeHandler;
            handler();
        }
    }

    std::string m_title;
    Image::Pointer m_image;
    Image::Pointer m_selectedImage;
    std::optional<std::string> m_badgeValue;
    int m_tag { 0 };
    bool m_enabled { true };
    std::function<void()> m_changeHandler;
};

} // namespace platform::ui
