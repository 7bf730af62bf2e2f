/*
 * Builds and lays out one table row. The constructor styles the labels and image view and places
 * them in the content view. The first layoutSubviews call, through ensureBuilt, attaches the
 * background and content views to the cell. layoutSubviews then creates, attaches or detaches the
 * editing control, reorder grip, detail button, accessory view and delete button, narrowing a
 * left/right span that becomes the content view's frame before layoutContent places the image and
 * labels inside it. Selection and highlight changes go through updateHighlightOfSubviews, while
 * draw paints the plain selection fill, the separator and the drawn accessory marks; taps and
 * reorder touches reach the table only through the installed Handlers.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

namespace {

// Width taken from the content view's left edge while the editing control shows; the control
// itself is 24 wide at x 8.
constexpr double kEditingControlWidth = 38;
// Right-hand space reserved for a drawn accessory such as the disclosure indicator or checkmark;
// the detail button types reserve 42 instead.
constexpr double kAccessoryWidth = 30;
// The grip strip is this wide and spans the full row height at the right edge.
constexpr double kReorderWidth = 38;
const Color kDetailBlue = Color::rgba(0.22, 0.33, 0.53);
const Color kSelectionBlue = Color::rgba(0.02, 0.45, 0.9);

// The grip at the right of a cell while reordering; hands its touches to the table.
class ReorderControl : public Control {
public:
    explicit ReorderControl(TableViewCell& cell) : m_cell(cell) {}
    // Installed by the cell in layoutSubviews; while it is empty, forward drops every touch.
    std::function<void(TableViewCell&, const Touch&, Touch::Phase)> handler;
    void touchesBegan(const Touch& t) override { forward(t, Touch::Phase::Began); }
    void touchesMoved(const Touch& t) override { forward(t, Touch::Phase::Moved); }
    void touchesEnded(const Touch& t) override { forward(t, Touch::Phase::Ended); }
    void touchesCancelled(const Touch& t) override { forward(t, Touch::Phase::Cancelled); }
    // The grip moves its row: the table must not scroll instead.
    bool yieldsDragToScrollView(Point) const override { return false; }
    void draw(GraphicsContext& g, Rect) const override
    {
        // Draws three 16x2 bars centred in the grip, with tops at midY - 6, midY - 1 and midY + 4
        // (i * 5 - 1 for i = -1, 0, 1).
        const Rect b = bounds();
        for (int i = -1; i <= 1; ++i)
            g.fillRect({ b.midX() - 8, b.midY() + i * 5 - 1, 16, 2 }, Color::white(0.6));
    }

private:
    void forward(const Touch& t, Touch::Phase phase)
    {
        if (handler)
            handler(m_cell, t, phase);
    }
    TableViewCell& m_cell; // the cell owns this control
};

} // namespace

// The cell and its content view both start at 320x44; layoutSubviews later resizes the content
// view to the span left between the controls.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect { 0, 0, 320, 44 })
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(std::make_shared<View>(Rect { 0, 0, 320, 44 }))
    , m_textLabel(std::make_shared<Label>())
    , m_detailTextLabel(std::make_shared<Label>())
    , m_imageView(std::make_shared<ImageView>())
{
    setBackgroundColor(Color::whiteColor());
    // Value2 uses a 12pt bold title and every other style uses 17pt bold.
    m_textLabel->setFont(Font::boldSystemFontOfSize(style == TableViewCellStyle::Value2 ? 12 : 17));
    // The white highlighted colours show only when updateHighlightOfSubviews lights the labels,
    // which happens only under the Blue selection style.
    m_textLabel->setHighlightedTextColor(Color::whiteColor());
    m_detailTextLabel->setHighlightedTextColor(Color::whiteColor());
    switch (style) {
    case TableViewCellStyle::Default:
        // Default leaves the detail label unstyled because layoutContent always hides it for this
        // style.
        break;
    case TableViewCellStyle::Value1:
        m_detailTextLabel->setFont(Font::systemFontOfSize(17));
        m_detailTextLabel->setTextColor(kDetailBlue);
        m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        break;
    case TableViewCellStyle::Value2:
        m_textLabel->setTextColor(kDetailBlue);
        m_textLabel->setTextAlignment(TextAlignment::Right);
        m_detailTextLabel->setFont(Font::boldSystemFontOfSize(15));
        break;
    case TableViewCellStyle::Subtitle:
        m_detailTextLabel->setFont(Font::systemFontOfSize(14));
        m_detailTextLabel->setTextColor(Color::grey());
        break;
    }
    // The image keeps its proportions inside the square frame that layoutContent gives it.
    m_imageView->setContentMode(ContentMode::ScaleAspectFit);
    // The content view is shared already, so its subviews can be added now; the content
    // view itself joins the cell on the first layout.
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    m_contentView->addSubview(m_detailTextLabel);
}

// Runs its body only once, on the first layout. The background view goes in at index 0, so it sits
// under the content view added after it. A background set before this point is inserted here;
// after it, setBackgroundView inserts directly.
void TableViewCell::ensureBuilt()
{
    if (m_built)
        return;
    m_built = true;
    if (m_backgroundView)
        insertSubviewAtIndex(m_backgroundView, 0);
    addSubview(m_contentView);
}

// Clears selection, highlight and the delete confirmation only; editing state, accessory and label
// text stay as they were.
void TableViewCell::prepareForReuse()
{
    setSelected(false, false);
    setHighlighted(false, false);
    showDeleteConfirmation(false);
}

// Equal values return before any layout or redraw is requested. Layout is needed because the type
// decides the right margin and the detail button, and display because draw paints the indicator
// and checkmark.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    if (type == m_accessoryType)
        return;
    m_accessoryType = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    // The detail button is left to updateAccessoryButton, which detaches it on the next layout
    // once an accessory view is present. The new view itself is attached only in layoutSubviews,
    // and only while not editing.
    if (m_accessoryView && m_accessoryView != m_detailButton)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    setNeedsLayout();
}

// Detaches the old view. The new one goes to index 0 at once if the cell is built; otherwise
// ensureBuilt inserts it.
void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView && m_built)
        insertSubviewAtIndex(m_backgroundView, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    setNeedsLayout();
    // The new view is not inserted directly: this call adds it only if the cell is already lit and
    // built.
    updateHighlightOfSubviews();
}

// The animated flag is ignored and equal values return early; setHighlighted follows the same
// pattern.
void TableViewCell::setSelected(bool selected, bool)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateHighlightOfSubviews();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateHighlightOfSubviews();
}

void TableViewCell::updateHighlightOfSubviews()
{
    // A cell is lit when selected or highlighted, unless the style is None. The labels light only
    // under Blue, while the image view follows lit under both Blue and Gray.
    const bool lit = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    m_textLabel->setHighlighted(lit && m_selectionStyle == TableViewCellSelectionStyle::Blue);
    m_detailTextLabel->setHighlighted(lit && m_selectionStyle == TableViewCellSelectionStyle::Blue);
    m_imageView->setHighlighted(lit);
    if (m_selectedBackgroundView) {
        if (lit && m_built && !m_selectedBackgroundView->superview()) {
            m_selectedBackgroundView->setFrame(bounds());
            // The selected background view is sized to the bounds and goes above the background
            // view (index 1), or at index 0 when there is none.
            insertSubviewAtIndex(m_selectedBackgroundView, m_backgroundView ? 1 : 0);
        } else if (!lit) {
            m_selectedBackgroundView->removeFromSuperview();
        }
    }
    // A redraw is needed because draw paints the plain selection fill when no selected background
    // view is set.
    setNeedsDisplay();
}

void TableViewCell::setEditing(bool editing, bool)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    // Any change of editing clears the confirmation. The flag is set directly, so the delete
    // button comes off on the next layout.
    m_showingDeleteConfirmation = false;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setSeparatorForTable(bool shown, Color color, double inset)
{
    // Only a real change triggers a redraw. The separator is a 1pt line along the bottom edge,
    // running from the inset to the right edge.
    if (shown == m_showsSeparator && color == m_separatorColor && inset == m_separatorInset)
        return;
    m_showsSeparator = shown;
    m_separatorColor = color;
    m_separatorInset = inset;
    setNeedsDisplay();
}

void TableViewCell::showDeleteConfirmation(bool shown)
{
    if (shown == m_showingDeleteConfirmation)
        return;
    m_showingDeleteConfirmation = shown;
    // Only layout is requested; layoutSubviews creates, places or removes the delete button from
    // this flag.
    setNeedsLayout();
}

void TableViewCell::updateAccessoryButton()
{
    // While editing, the editing accessory type decides instead of the normal one.
    const auto type = m_editing ? m_editingAccessoryType : m_accessoryType;
    const bool wantsButton = type == TableViewCellAccessoryType::DetailDisclosureButton || type == TableViewCellAccessoryType::DetailButton;
    // The button is made once and kept. It is attached only when a detail type is wanted and no
    // accessory view is set, and detached when either condition stops holding.
    if (wantsButton && !m_detailButton) {
        m_detailButton = std::make_shared<Button>(Rect {}, ButtonType::DetailDisclosure);
        m_detailButton->setAccessibilityIdentifier("DetailDisclosureButton");
        // The action captures a weak reference, so the button does not keep the cell alive; once
        // the cell is gone the lock fails and the tap does nothing. weak_from_this needs the cell
        // to be owned by a shared_ptr.
        std::weak_ptr<View> weak = weak_from_this();
        m_detailButton->addAction([weak](Control&) {
            auto cell = std::static_pointer_cast<TableViewCell>(weak.lock());
            if (cell && cell->m_handlers.accessoryTapped)
                cell->m_handlers.accessoryTapped(*cell);
        }, ControlEventTouchUpInside);
    }
    if (m_detailButton) {
        if (wantsButton && !m_accessoryView && !m_detailButton->superview())
            addSubview(m_detailButton);
        else if ((!wantsButton || m_accessoryView) && m_detailButton->superview())
            m_detailButton->removeFromSuperview();
    }
}

void TableViewCell::layoutSubviews()
{
    // Example: at width 320, indentation 1, editing with the Delete style and a reorder grip
    // shown, left = 10 + 38 = 48 and right = 320 - 38 = 282, so the content view gets x 48 and
    // width 234.
    ensureBuilt();
    const Rect b = bounds();
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);

    // Each indentation level shifts the content 10 points to the right.
    double left = m_indentationLevel * 10.0;
    double right = b.width();
    // Editing: the delete or insert control at the left.
    const bool showsEditingControl = m_editing && m_editingStyle != TableViewCellEditingStyle::None;
    if (showsEditingControl) {
        // Title and colour are taken from the editing style when the control is first made.
        if (!m_editingControl) {
            auto control = std::make_shared<Button>(Rect { 0, 0, 24, 24 });
            control->setTitle(m_editingStyle == TableViewCellEditingStyle::Insert ? "+" : "\u2212");
            control->titleLabel()->setFont(Font::boldSystemFontOfSize(18));
            control->setBackgroundColor(m_editingStyle == TableViewCellEditingStyle::Insert ? Color::rgba(0.2, 0.7, 0.2) : Color::rgba(0.85, 0.15, 0.15));
            control->layer().setCornerRadius(12);
            control->setAccessibilityIdentifier("EditingControl");
            std::weak_ptr<View> weak = weak_from_this();
            control->addAction([weak](Control&) {
                auto cell = std::static_pointer_cast<TableViewCell>(weak.lock());
                if (cell && cell->m_handlers.editingControlTapped)
                    cell->m_handlers.editingControlTapped(*cell);
            }, ControlEventTouchUpInside);
            m_editingControl = control;
        }
        if (!m_editingControl->superview())
            addSubview(m_editingControl);
        // Placed 8 in from the left, 24x24, and vertically centred.
        m_editingControl->setFrame({ 8, b.midY() - 12, 24, 24 });
        left += kEditingControlWidth;
    } else if (m_editingControl) {
        m_editingControl->removeFromSuperview();
    }
    // The reorder grip, or the accessory, at the right.
    const bool showsReorder = m_editing && m_showsReorderControl && m_reorderable;
    if (showsReorder) {
        if (!m_reorderControl) {
            auto control = std::make_shared<ReorderControl>(*this);
            control->setAccessibilityIdentifier("ReorderControl");
            control->handler = [this](TableViewCell& cell, const Touch& t, Touch::Phase phase) {
                // The control is owned by this cell, so the cell is alive while it is touched.
                if (m_handlers.reorderTouch)
                    m_handlers.reorderTouch(cell, t, phase);
            };
            m_reorderControl = control;
        }
        if (!m_reorderControl->superview())
            addSubview(m_reorderControl);
        m_reorderControl->setFrame({ b.width() - kReorderWidth, 0, kReorderWidth, b.height() });
        right -= kReorderWidth;
    } else if (m_reorderControl) {
        m_reorderControl->removeFromSuperview();
    }
    // This runs before the detail button is framed, so it is attached or removed for the current
    // editing state first.
    updateAccessoryButton();
    const auto type = m_editing ? m_editingAccessoryType : m_accessoryType;
    // While the grip shows, no accessory is placed and nothing more is taken from right.
    if (!showsReorder) {
        // When not editing, an accessory view wins over the type. It keeps its own size, sits 10
        // from the right edge, vertically centred, and reserves its width plus 15; a 20-wide view
        // at width 320 sits at x 290 and right drops by 35.
        if (m_accessoryView && !m_editing) {
            if (m_accessoryView->superview().get() != this)
                addSubview(m_accessoryView);
            const Size s = m_accessoryView->frame().size;
            m_accessoryView->setFrame({ b.width() - s.width - 10, b.midY() - s.height / 2, s.width, s.height });
            right -= s.width + 15;
        } else {
            if (m_accessoryView && m_editing)
                m_accessoryView->removeFromSuperview();
            if (m_detailButton && m_detailButton->superview())
                m_detailButton->setFrame({ b.width() - 39, b.midY() - 16, 32, 32 });
            // The detail types reserve 42, which covers the 32-wide button at width - 39; every
            // other non-None type reserves 30.
            if (type != TableViewCellAccessoryType::None)
                right -= type == TableViewCellAccessoryType::DetailDisclosureButton || type == TableViewCellAccessoryType::DetailButton ? 42 : kAccessoryWidth;
        }
    }
    // The delete confirmation button covers the right end of the row.
    if (m_showingDeleteConfirmation) {
        if (!m_deleteButton) {
            m_deleteButton = std::make_shared<Button>();
            m_deleteButton->setBackgroundColor(Color::rgba(0.8, 0.1, 0.1));
            m_deleteButton->layer().setCornerRadius(6);
            m_deleteButton->titleLabel()->setFont(Font::boldSystemFontOfSize(15));
            m_deleteButton->setAccessibilityIdentifier("DeleteConfirmationButton");
            std::weak_ptr<View> weak = weak_from_this();
            m_deleteButton->addAction([weak](Control&) {
                auto cell = std::static_pointer_cast<TableViewCell>(weak.lock());
                if (cell && cell->m_handlers.deleteConfirmed)
                    cell->m_handlers.deleteConfirmed(*cell);
            }, ControlEventTouchUpInside);
        }
        m_deleteButton->setTitle(m_deleteTitle);
        // The width is the title's measured width plus 20, with a minimum of 64. A title measuring
        // 50 gives 70: at width 320 the button sits at x 240 and right is capped at 235.
        const double width = std::max(64.0, GraphicsContext::measureText(m_deleteTitle, m_deleteButton->titleLabel()->font()).width + 20);
        m_deleteButton->setFrame({ b.width() - width - 10, b.midY() - 15, width, 30 });
        if (!m_deleteButton->superview())
            addSubview(m_deleteButton);
        // min keeps any larger reservation already made by an accessory or grip.
        right = std::min(right, b.width() - width - 15);
    } else if (m_deleteButton) {
        m_deleteButton->removeFromSuperview();
    }
    // The width is clamped to 0 when the controls and indent leave no room.
    m_contentView->setFrame({ left, 0, std::max(0.0, right - left), b.height() });
    layoutContent();
}

// Works in content view coordinates, so it must run after the content view's frame is set.
void TableViewCell::layoutContent()
{
    const Rect c = m_contentView->bounds();
    double x = m_grouped ? 10 : 10;
    if (auto image = m_imageView->image()) {
        // The image side is its width capped at the content height, or the full height when the
        // width is 0; at height 44, a 30-wide image gives 30 and a 60-wide image gives 44.
        const double side = std::min(c.height(), image->size().width > 0 ? std::max(image->size().width, 0.0) : c.height());
        // With x at 10, the image's left edge lands at 5; the image is vertically centred.
        m_imageView->setFrame({ x - 10 + 5, c.midY() - std::min(side, c.height()) / 2, std::min(side, c.height()), std::min(side, c.height()) });
        m_imageView->setHidden(false);
        // Text starts 10 past the image's right edge.
        x = m_imageView->frame().maxX() + 10;
    } else {
        m_imageView->setHidden(true);
    }
    const double width = std::max(0.0, c.width() - x - 10);
    const bool hasDetail = !m_detailTextLabel->text().empty();
    // Other styles hide an empty detail label; Default hides it in any case below.
    m_detailTextLabel->setHidden(!hasDetail && m_style != TableViewCellStyle::Default);
    switch (m_style) {
    case TableViewCellStyle::Default:
        m_textLabel->setFrame({ x, 0, width, c.height() });
        m_detailTextLabel->setHidden(true);
        break;
    case TableViewCellStyle::Value1: {
        const Size detail = GraphicsContext::measureText(m_detailTextLabel->text(), m_detailTextLabel->font());
        // The detail is capped at 60% of the text width, and the title takes the rest less an 8
        // gap. Example: width 280 and detail text measuring 200 give a 168-wide detail at x + 112
        // and a 104-wide title.
        const double detailWidth = std::min(detail.width, width * 0.6);
        m_detailTextLabel->setFrame({ x + width - detailWidth, 0, detailWidth, c.height() });
        m_textLabel->setFrame({ x, 0, std::max(0.0, width - detailWidth - 8), c.height() });
        break;
    }
    case TableViewCellStyle::Value2:
        // Value2 uses a fixed 67-wide title column, and the detail starts 73 in.
        m_textLabel->setFrame({ x, 0, 67, c.height() });
        m_detailTextLabel->setFrame({ x + 73, 0, std::max(0.0, width - 73), c.height() });
        break;
    case TableViewCellStyle::Subtitle:
        if (hasDetail) {
            // The title takes 10% to 60% of the height and the detail 55% to 93%; at height 44
            // that is title y 4.4, height 22, and detail y 24.2, height 16.72.
            m_textLabel->setFrame({ x, c.height() * 0.1, width, c.height() * 0.5 });
            m_detailTextLabel->setFrame({ x, c.height() * 0.55, width, c.height() * 0.38 });
        } else {
            m_textLabel->setFrame({ x, 0, width, c.height() });
        }
        break;
    }
}

void TableViewCell::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    const bool lit = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    // The plain fill is painted only when no selected background view is set: Gray uses
    // Color::white(0.75) and Blue uses kSelectionBlue.
    if (lit && !m_selectedBackgroundView)
        g.fillRect(b, m_selectionStyle == TableViewCellSelectionStyle::Gray ? Color::white(0.75) : kSelectionBlue);
    if (m_showsSeparator)
        g.fillRect({ m_separatorInset, b.height() - 1, b.width() - m_separatorInset, 1 }, m_separatorColor);
    // No accessory marks are drawn while editing or when an accessory view is set. The detail
    // types fall to default, because their mark is the button.
    if (m_editing || m_accessoryView)
        return;
    // The checkmark turns white on the selection fill.
    const Color mark = lit ? Color::whiteColor() : kDetailBlue;
    switch (m_accessoryType) {
    case TableViewCellAccessoryType::DisclosureIndicator: {
        // The chevron's two strokes meet at width - 17, each spanning 5 points up or down from
        // midY.
        const double x = b.width() - 18;
        g.drawLine({ x - 4, b.midY() - 5 }, { x + 1, b.midY() }, lit ? Color::whiteColor() : Color::white(0.5), 2.5);
        g.drawLine({ x + 1, b.midY() }, { x - 4, b.midY() + 5 }, lit ? Color::whiteColor() : Color::white(0.5), 2.5);
        break;
    }
    case TableViewCellAccessoryType::Checkmark: {
        // The checkmark spans from width - 26 to width - 12.
        const double x = b.width() - 26;
        g.drawLine({ x, b.midY() }, { x + 5, b.midY() + 6 }, mark, 2.5);
        g.drawLine({ x + 5, b.midY() + 6 }, { x + 14, b.midY() - 7 }, mark, 2.5);
        break;
    }
    default:
        break;
    }
}

// Defers to View; describeAccessibility fills the name from the subviews when it is empty.
std::string TableViewCell::accessibilityLabel() const { return View::accessibilityLabel(); }

void TableViewCell::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::ListItem;
    // A row without a label of its own is named by what it shows (a video's title first).
    if (d.name.empty())
        d.name = accessibilityTextOfSubviews();
    // A row is always marked selectable, and marked selected according to m_selected.
    d.set(AccessibilityStateSelectable);
    d.set(AccessibilityStateSelected, m_selected);
}

} // namespace platform::ui
