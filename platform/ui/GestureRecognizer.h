#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class View;

// Turns touches on a view into a gesture. The window shows each touch to the
// recognizers of the touched view and its ancestors before the view itself; once one
// recognizes, the view's touch is cancelled (unless cancelsTouchesInView is off).
// Discrete gestures call their actions once (Ended); continuous ones on Began, Changed
// and Ended. Own recognizers through std::shared_ptr; the view holds them.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer() = default;

    void addTarget(Action);
    State state() const { return m_state; }
    std::shared_ptr<View> view() const { return m_view.lock(); }
    void setView(std::weak_ptr<View> view) { m_view = std::move(view); }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool v) { m_cancelsTouchesInView = v; }
    // This recognizer only recognizes once the other has failed (a single tap waits for
    // a double tap to fail).
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    Point locationInView(const View*) const;
    // Whether the gesture has been recognized and owns the touch.
    bool hasRecognized() const { return m_state == State::Began || m_state == State::Changed || m_state == State::Ended; }

    // Fed by the window.
    void beginTouch(const Touch&);
    virtual void touchMoved(const Touch&) {}
    virtual void touchEnded(const Touch&) {}
    virtual void touchCancelled(const Touch&);
    // Back to Possible for the next gesture.
    virtual void reset();

protected:
    virtual void touchBegan(const Touch&) {}
    // Moves to a state and calls the actions; Ended waits for required failures.
    void setState(State);
    const Touch& lastTouch() const { return m_lastTouch; }
    void rememberTouch(const Touch& t) { m_lastTouch = t; }

private:
    void otherDidFail();
    void otherDidRecognize();
    void fire();
    bool waitsForOthers() const;

    State m_state { State::Possible };
    std::weak_ptr<View> m_view;
    std::vector<Action> m_actions;
    bool m_enabled { true };
    bool m_cancelsTouchesInView { true };
    bool m_pendingRecognition { false };
    std::vector<std::weak_ptr<GestureRecognizer>> m_requiredToFail;
    std::vector<std::weak_ptr<GestureRecognizer>> m_dependents;
    Touch m_lastTouch;
};

} // namespace platform::ui
