#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class ActionSheet;
class AlertView;
class Dialog;

// Shows alerts and action sheets: keeps the shown ones alive in order (the last is in
// front), tells the key window to draw them, and keeps a record of everything shown
// since the last reset, which the test driver reads. Main thread only.
class AlertPresenter {
public:
    static AlertPresenter& shared();

    void present(std::shared_ptr<Dialog>);
    void remove(const Dialog&);

    const std::vector<std::shared_ptr<Dialog>>& visibleDialogs() const { return m_visible; }
    std::shared_ptr<Dialog> topDialog() const { return m_visible.empty() ? nullptr : m_visible.back(); }
    std::vector<std::shared_ptr<AlertView>> visibleAlerts() const;
    std::vector<std::shared_ptr<ActionSheet>> visibleActionSheets() const;
    // Every dialog shown since the last reset, in order.
    const std::vector<std::shared_ptr<Dialog>>& history() const { return m_history; }

    // Forgets every dialog without telling delegates (between tests).
    void resetForTesting();

private:
    void changed();

    std::vector<std::shared_ptr<Dialog>> m_visible;
    std::vector<std::shared_ptr<Dialog>> m_history;
};

} // namespace platform::ui
