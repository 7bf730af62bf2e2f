/*
 * Keeps one process-wide list of shown dialogs and a history of every presented one. Each
 * presentation, removal or reset tells the key window, if there is one, that its dialogs changed.
 */
#include "platform/ui/AlertPresenter.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform::ui {

AlertPresenter& AlertPresenter::shared()
{
    static AlertPresenter presenter;
    return presenter;
}

void AlertPresenter::present(std::shared_ptr<Dialog> dialog)
{
    if (!dialog)
        return;
    // A dialog presented twice appears twice in both lists, and remove takes out only the first
    // match.
    m_history.push_back(dialog);
    m_visible.push_back(std::move(dialog));
    changed();
}

void AlertPresenter::remove(const Dialog& dialog)
{
    // Keep it alive until the window has let go of its overlay.
    std::shared_ptr<Dialog> keep;
    auto it = std::find_if(m_visible.begin(), m_visible.end(), [&](const auto& d) { return d.get() == &dialog; });
    if (it == m_visible.end())
        return;
    // The removed dialog stays alive through changed(), even if the list held its last reference.
    keep = *it;
    m_visible.erase(it);
    changed();
}

std::vector<std::shared_ptr<AlertView>> AlertPresenter::visibleAlerts() const
{
    std::vector<std::shared_ptr<AlertView>> result;
    for (const auto& dialog : m_visible)
        if (dialog->kind() == Dialog::Kind::Alert)
            result.push_back(std::static_pointer_cast<AlertView>(dialog));
    return result;
}

std::vector<std::shared_ptr<ActionSheet>> AlertPresenter::visibleActionSheets() const
{
    std::vector<std::shared_ptr<ActionSheet>> result;
    for (const auto& dialog : m_visible)
        if (dialog->kind() == Dialog::Kind::ActionSheet)
            result.push_back(std::static_pointer_cast<ActionSheet>(dialog));
    return result;
}

void AlertPresenter::resetForTesting()
{
    m_visible.clear();
    m_history.clear();
    changed();
}

// With no key window the change goes unannounced; nothing is queued for later.
void AlertPresenter::changed()
{
    if (auto window = Window::keyWindow())
        window->dialogsDidChange();
}

} // namespace platform::ui
