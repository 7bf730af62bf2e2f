/*
 * Drives each recognizer's state machine and its failure dependencies. Subclasses call setState as
 * touches arrive; a Began or Ended is turned into Failed if a required recognizer already
 * recognized, and is held as pending while one is still Possible. The other recognizer then
 * resolves it through its dependents list: failing releases it as Ended with actions fired,
 * recognizing turns it Failed. Links are weak both ways, so either side may be destroyed first.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace platform::ui {

GestureRecognizer::GestureRecognizer(Action action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

void GestureRecognizer::addTarget(Action action) { m_actions.push_back(std::move(action)); }

void GestureRecognizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Actions see Cancelled first; reset then returns the state to Possible.
    if (!enabled && (m_state == State::Began || m_state == State::Changed))
        setState(State::Cancelled);
    if (!enabled)
        reset();
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    // A null or self dependency is ignored, since it could never fail first.
    if (!other || other.get() == this)
        return;
    m_requiredToFail.push_back(other);
    other->m_dependents.push_back(weak_from_this());
}

Point GestureRecognizer::locationInView(const View* view) const { return m_lastTouch.locationInView(view); }

void GestureRecognizer::beginTouch(const Touch& touch)
{
    // A recognizer waiting for another to fail keeps its result; new touches are the
    // other one's business.
    if (m_pendingRecognition)
        return;
    // A finished gesture is cleared so the new touch starts from Possible.
    if (m_state != State::Possible)
        reset();
    m_lastTouch = touch;
    touchBegan(touch);
}

void GestureRecognizer::touchCancelled(const Touch&)
{
    if (m_state == State::Began || m_state == State::Changed)
        setState(State::Cancelled);
    else if (m_state == State::Possible && !m_pendingRecognition)
        setState(State::Failed);
}

void GestureRecognizer::reset()
{
    m_state = State::Possible;
    m_pendingRecognition = false;
}

bool GestureRecognizer::waitsForOthers() const
{
    // Disabled or destroyed recognizers no longer hold this one back.
    for (const auto& weak : m_requiredToFail)
        if (auto other = weak.lock(); other && other->m_enabled && other->m_state == State::Possible)
            return true;
    return false;
}

void GestureRecognizer::setState(State state)
{
    if (state == State::Ended || state == State::Began) {
        for (const auto& weak : m_requiredToFail)
            if (auto other = weak.lock(); other && other->hasRecognized()) {
                state = State::Failed;
                break;
            }
    }
    // The state stays unchanged while pending; only the flag records the wait.
    if ((state == State::Ended || state == State::Began) && waitsForOthers()) {
        m_pendingRecognition = true;
        return;
    }
    m_state = state;
    if (state == State::Failed) {
        for (const auto& weak : m_dependents)
            if (auto dependent = weak.lock())
                dependent->otherDidFail();
        // Failure fires no actions.
        return;
    }
    if (state == State::Began || state == State::Ended) {
        for (const auto& weak : m_dependents)
            if (auto dependent = weak.lock())
                dependent->otherDidRecognize();
    }
    // Changed and Cancelled fire too, without notifying dependents.
    fire();
}

void GestureRecognizer::fire()
{
    // Requires the recognizer to be owned by a shared_ptr; the copied action list lets actions add
    // targets during the loop.
    const auto keep = shared_from_this(); // an action may remove the recognizer from its view
    const auto actions = m_actions;
    for (const auto& action : actions)
        action(*this);
}

void GestureRecognizer::otherDidFail()
{
    if (!m_pendingRecognition || waitsForOthers())
        return;
    m_pendingRecognition = false;
    // A pending Began is also released as Ended.
    m_state = State::Ended;
    fire();
}

void GestureRecognizer::otherDidRecognize()
{
    if (m_pendingRecognition) {
        m_pendingRecognition = false;
        m_state = State::Failed;
    }
}

} // namespace platform::ui
