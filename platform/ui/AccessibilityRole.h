#pragma once

namespace platform::ui {

// What a view is to an assistive technology (a screen reader names it by this).
enum class AccessibilityRole {
    Panel,
    Frame,
    PushButton,
    ToggleButton,
    CheckBox,
    Slider,
    PageTabList,
    PageTab,
    Table,
    TableRow,
    List,
    ListItem,
    Label,
    Entry,
    PasswordText,
    Image,
    ScrollPane,
    Dialog,
    Alert,
    Menu,
    MenuItem,
    ProgressBar,
    ToolBar,
};

} // namespace platform::ui
