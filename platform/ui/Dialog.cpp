/*
 * Keeps a dialog's button titles by index and runs its present and dismiss sequences. Each
 * sequence brackets the change to m_visible with will and did notifications and adds the dialog to
 * AlertPresenter or removes it.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/AlertPresenter.h"

namespace platform::ui {

int Dialog::addButtonWithTitle(std::string title)
{
    m_buttons.push_back(std::move(title));
    const int index = numberOfButtons() - 1;
    // Only the first added button that isn't the cancel button becomes the first other button, and
    // it is not recomputed if the cancel index is set later.
    if (m_firstOtherButtonIndex < 0 && index != m_cancelButtonIndex)
        m_firstOtherButtonIndex = index;
    return index;
}

std::string Dialog::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= numberOfButtons())
        return {};
    return m_buttons[static_cast<std::size_t>(index)];
}

int Dialog::indexOfButtonWithTitle(const std::string& title) const
{
    for (int i = 0; i < numberOfButtons(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)] == title)
            return i;
    return -1;
}

void Dialog::present()
{
    // Presenting again while visible does nothing.
    if (m_visible)
        return;
    // shared_from_this needs the dialog to be owned by a shared_ptr.
    const auto keep = shared_from_this();
    notifyWillPresent();
    m_visible = true;
    AlertPresenter::shared().present(keep);
    notifyDidPresent();
}

void Dialog::clickButtonAtIndex(int index)
{
    if (!m_visible || index < 0 || index >= numberOfButtons() || !buttonEnabled(index))
        return;
    // The delegate may drop its last reference to the dialog while being told.
    const auto keep = shared_from_this();
    notifyClicked(index);
    dismissWithClickedButtonIndex(index, true);
}

void Dialog::dismissWithClickedButtonIndex(int index, bool)
{
    // A second dismissal is ignored, so the delegate hears each dismissal once.
    if (!m_visible)
        return;
    const auto keep = shared_from_this();
    notifyWillDismiss(index);
    m_visible = false;
    AlertPresenter::shared().remove(*this);
    notifyDidDismiss(index);
}

} // namespace platform::ui
