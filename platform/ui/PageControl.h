#pragma once

#include "platform/ui/Control.h"

namespace platform::ui {

// A row of dots, one per page; a tap on the right half goes a page on, on the left
// half a page back, with value-changed.
class PageControl : public Control {
public:
    explicit PageControl(Rect frame = {});

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool v) { m_hidesForSinglePage = v; setNeedsDisplay(); }

    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void endTracking(const Touch&) override;

private:
    int m_numberOfPages { 0 };
    int m_currentPage { 0 };
    bool m_hidesForSinglePage { false };
};

} // namespace platform::ui
