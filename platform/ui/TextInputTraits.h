#pragma once

#include <cstddef>

namespace platform::ui {

// Keyboard settings of editable text. Only autocapitalization changes typed text here;
// the rest is kept for the screens that set it.
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress, WebSearch };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAlignment { Left, Center, Right };

// A range of text in UTF-8 bytes.
struct TextRange {
    std::size_t location { 0 };
    std::size_t length { 0 };
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

} // namespace platform::ui
