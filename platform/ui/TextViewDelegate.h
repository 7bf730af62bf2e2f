#pragma once

#include "platform/ui/TextInputTraits.h"

#include <string>

namespace platform::ui {

class TextView;

// What a text view asks and tells its delegate. Every callback is optional.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool shouldChangeTextInRange(TextView&, TextRange, const std::string& /*replacementText*/) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

} // namespace platform::ui
