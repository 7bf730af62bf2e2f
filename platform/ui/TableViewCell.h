/*
 * Declares the table row cell, the enums for its style, accessory, selection and editing, and the
 * setters the table calls while laying out rows. Most appearance setters store a value and call
 * setNeedsLayout, leaving view creation and placement to layoutSubviews. The ForTable setters and
 * Handlers form the table's side of the contract: the table supplies editing style,
 * reorderability, separators and callbacks, and the cell reports taps and reorder touches back
 * through Handlers. The editing control, delete button, reorder grip and detail button are created
 * lazily and kept across reuse.
 */
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table: a content view holding an image and one or two labels by style,
// an accessory at the right, and while editing a delete (or insert) control at the
// left and a reorder control at the right. Cells are reused: the table hands a cell
// that scrolled away to the next row that asks for its reuse identifier.
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    // Default-style cell whose reuse identifier is empty unless one is given.
    explicit TableViewCell(std::string reuseIdentifier = {}) : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // Clears per-row state before the cell shows another row.
    virtual void prepareForReuse();

    std::shared_ptr<View> contentView() const { return m_contentView; }
    std::shared_ptr<Label> textLabel() const { return m_textLabel; }
    std::shared_ptr<Label> detailTextLabel() const { return m_detailTextLabel; }
    std::shared_ptr<ImageView> imageView() const { return m_imageView; }

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType);
    std::shared_ptr<View> accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View>);
    TableViewCellAccessoryType editingAccessoryType() const { return m_editingAccessoryType; }
    // While editing, this type replaces accessoryType for the detail button and the right margin;
    // draw returns early while editing.
    void setEditingAccessoryType(TableViewCellAccessoryType type) { m_editingAccessoryType = type; setNeedsLayout(); }
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    // Only stores the style; the change shows at the next selection or highlight change.
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }

    std::shared_ptr<View> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View>);
    std::shared_ptr<View> selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View>);

    bool selected() const { return m_selected; }
    // Same value as selected(); isHighlighted and isEditing below alias the same way.
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);
    bool highlighted() const { return m_highlighted; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated);

    bool editing() const { return m_editing; }
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated);
    bool showsReorderControl() const { return m_showsReorderControl; }
    void setShowsReorderControl(bool v) { m_showsReorderControl = v; setNeedsLayout(); }
    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level) { m_indentationLevel = level; setNeedsLayout(); }
    // Set through showDeleteConfirmation; setEditing and prepareForReuse clear it.
    bool showingDeleteConfirmation() const { return m_showingDeleteConfirmation; }

    // Set by the table when it lays the cell out.
    void setEditingStyleForTable(TableViewCellEditingStyle style) { m_editingStyle = style; setNeedsLayout(); }
    void setReorderableForTable(bool v) { m_reorderable = v; setNeedsLayout(); }
    void setSeparatorForTable(bool shown, Color color, double inset);
    // Only stores the flag; no layout is requested.
    void setGroupedForTable(bool grouped) { m_grouped = grouped; }
    // Read each time the confirmation is laid out, so a change shows at the next layout.
    void setDeleteConfirmationTitle(std::string title) { m_deleteTitle = std::move(title); }
    void showDeleteConfirmation(bool shown);

    // Parts the table wires up: what the accessory / editing / delete buttons do.
    struct Handlers {
        // Called when the detail button is tapped (touch up inside).
        std::function<void(TableViewCell&)> accessoryTapped;
        std::function<void(TableViewCell&)> editingControlTapped;
        std::function<void(TableViewCell&)> deleteConfirmed;
        // Receives every phase of a touch on the reorder grip.
        std::function<void(TableViewCell&, const Touch&, Touch::Phase)> reorderTouch;
    };
    void setHandlersForTable(Handlers handlers) { m_handlers = std::move(handlers); }

    void layoutSubviews() override;
    void draw(GraphicsContext&, Rect dirty) const override;
    std::string accessibilityLabel() const override;

protected:
    // Repeat calls return at once; layoutSubviews calls it first.
    void ensureBuilt();
    // Lays out image and labels inside the content view by style.
    virtual void layoutContent();

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    void updateHighlightOfSubviews();
    void updateAccessoryButton();

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    // Until true, the background and selected background views are not inserted.
    bool m_built { false };
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessoryType { TableViewCellAccessoryType::None };
    TableViewCellAccessoryType m_editingAccessoryType { TableViewCellAccessoryType::None };
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<Button> m_detailButton;
    TableViewCellSelectionStyle m_selectionStyle { TableViewCellSelectionStyle::Blue };
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_editing { false };
    bool m_showsReorderControl { false };
    bool m_reorderable { false };
    int m_indentationLevel { 0 };
    // Delete matches the delegate's default editing style.
    TableViewCellEditingStyle m_editingStyle { TableViewCellEditingStyle::Delete };
    bool m_showingDeleteConfirmation { false };
    std::string m_deleteTitle { "Delete" };
    // Created in layoutSubviews on first need, then kept and reattached.
    std::shared_ptr<Control> m_editingControl;
    std::shared_ptr<Button> m_deleteButton;
    std::shared_ptr<Control> m_reorderControl;
    bool m_showsSeparator { true };
    Color m_separatorColor { Color::white(0.88) };
    // The separator starts this many points from the left edge.
    double m_separatorInset { 0 };
    bool m_grouped { false };
    Handlers m_handlers;
};

} // namespace platform::ui
