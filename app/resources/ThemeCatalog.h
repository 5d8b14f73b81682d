#ifndef TAVIX_THEMECATALOG_H
#define TAVIX_THEMECATALOG_H

// Every image of the default theme "Theme": its name, its size, its file format and
// the look the theme generator paints for it. The generator walks this table to make
// the image set, and the tests walk it to check what the program ships.
//
// To change the look of the whole theme, change the painters in
// generator/ThemePainter.cpp; to change one image, change its row here.

#include <cstddef>

namespace ThemeCatalog {

enum class Format { Png, Jpeg };

enum class Look {
    Backdrop,       // full-screen background with depth
    Splash,         // start-up picture with the program's mark
    Panel,          // raised translucent surface behind content
    Shade,          // soft shadow strip under a bar
    HLine,          // horizontal separator fading out at both ends
    VLine,          // vertical separator fading out at both ends
    Dotted,         // dotted rule
    Tile,           // home-screen tile: icon at the left, room for a label
    Button,         // rounded-square button with a centred icon
    WideButton,     // rounded bar with an icon at the left, room for a label
    Round,          // circular button with a centred icon
    ComboBegin,     // left end of the three-slice chooser
    ComboMid,       // one-pixel middle of the three-slice chooser
    ComboEnd,       // right end of the chooser, with its drop-down mark
    TextboxEnd,     // right end of the text box
    ListRow,        // task-list row background
    StatusStrip,    // coloured bars telling a task's alarm/attachment/recurrence
    Glyph,          // a bare icon on transparent ground
    Bullet,         // list bullet
    Marker,         // little pointer
    CalendarGrid,   // a day column of the calendar, 24 hour rows
    MonthCell,      // one day of the month view
    Dot,            // small bar marking a day's tasks
    Knob,           // the slider's knob
    ScrollTab,      // a tab with a chevron at the edge of a scroll area
    ColorRing       // frame of a colour swatch
};

enum class State { Normal, Pressed, Disabled, Checked, CheckedPressed, Active, Inactive };

enum class Tint { Light, Accent, Green, Red, Blue, Violet, Muted, Dark };

// Bits of the status strips.
enum StripBits { StripAlarm = 1, StripAttachment = 2, StripRecurrent = 4, StripAllOff = 8 };

// A surface that a widget writes dark words on (the themed button's text colour, the
// popups' dark captions) gets a light face; pressed faces stay orange.
enum SurfaceBits { LightFace = 16 };

struct ImageSpec {
    const char* name;
    int width;
    int height;
    Format format;
    Look look;
    State state;
    unsigned short glyph; // code point in the Material Icons font; 0 for none
    Tint tint;
    int extra;            // look-specific: strip bits, mirror flag (1), today flag (1), LightFace
};

// Whether an image is drawn without an alpha channel: the photographs, and the calendar's
// hour grids, which cover their columns whole so that the columns copy them instead of
// blending them over the window at every paint.
constexpr bool isOpaque(const ImageSpec& spec)
{
    return spec.format == Format::Jpeg || spec.look == Look::CalendarGrid;
}

// Material Icons code points used below.
namespace Icon {
constexpr unsigned short None = 0, Alarm = 0xe855, AlarmAdd = 0xe856, AlarmOn = 0xe858,
    AlarmOff = 0xe857, Check = 0xe5ca, Delete = 0xe872, Edit = 0xe3c9, Play = 0xe037,
    Camera = 0xe412, Mic = 0xe029, Brush = 0xe3ae, Notes = 0xe26c, TaskAlt = 0xe2e6,
    Bolt = 0xea0b, FlashOff = 0xe3e6, SkipNext = 0xe044, Folder = 0xe2c7,
    NewFolder = 0xe2cc, FolderOff = 0xeb83, MoveToFolder = 0xe675, Globe = 0xe80b,
    Language = 0xe894, LinkOff = 0xe16f, Attach = 0xe226, Back = 0xe5c4, Close = 0xe5cd,
    Menu = 0xe5d2, ChevronLeft = 0xe5cb, ChevronRight = 0xe5cc, AddBox = 0xe146,
    DeleteSweep = 0xe16c, Stop = 0xe047, ZoomIn = 0xe8ff, ZoomOut = 0xe900,
    ZoomFull = 0xe56b, Pause = 0xe034, Add = 0xe145, Remove = 0xe15b, Settings = 0xe8b8,
    Contacts = 0xe0ba, Rocket = 0xeb9b, DragHandle = 0xe25d, CheckBox = 0xe834,
    CheckBoxBlank = 0xe835, ExpandMore = 0xe5cf, ExpandLess = 0xe5ce, Repeat = 0xe040,
    Today = 0xe8df, CalendarMonth = 0xebcc, FastForward = 0xe01f, Stories = 0xe666,
    Checklist = 0xe6b1, Visibility = 0xe8f4, Bell = 0xe7f4, BellOff = 0xe7f6,
    Snooze = 0xe046, VolumeUp = 0xe050, Tune = 0xe429, Extension = 0xe87b, Sync = 0xe627,
    Palette = 0xe40a, Record = 0xe061, Backspace = 0xe14a, SwapVert = 0xe8d5,
    RemoveDone = 0xe9d3, CancelNext = 0xea39, ArrowUp = 0xe5d8, ArrowDown = 0xe5db,
    ArrowForward = 0xe5c8, CheckCircle = 0xe86c, EventRepeat = 0xeb7b, StopCircle = 0xef71,
    Public = 0xe80b, Launch = 0xe895, Inventory = 0xe1a1, Schedule = 0xe8b5,
    NotificationImportant = 0xe004;
}

// Shorthands for the rows below.
#define TC_P(name, w, h, look, state, glyph, tint, extra) \
    {name, w, h, Format::Png, Look::look, State::state, Icon::glyph, Tint::tint, extra}
#define TC_J(name, w, h, look, tint) \
    {name, w, h, Format::Jpeg, Look::look, State::Normal, Icon::None, Tint::tint, 0}
// A normal look and its pressed look.
#define TC_PAIR(normal, pressed, w, h, look, glyph, tint) \
    TC_P(normal, w, h, look, Normal, glyph, tint, 0), TC_P(pressed, w, h, look, Pressed, glyph, tint, 0)
// An action button (104 x 85) and its pressed look.
#define TC_ACTION(base, glyph, tint) TC_PAIR(base, base "Pressed", 104, 85, Button, glyph, tint)
// A normal look that carries dark words, and its pressed look.
#define TC_LABELLED(normal, pressed, w, h, look, glyph, tint) \
    TC_P(normal, w, h, look, Normal, glyph, tint, LightFace), TC_P(pressed, w, h, look, Pressed, glyph, tint, 0)
#define TC_TILE(word, glyph) \
    TC_LABELLED(word "ButtonNormal", word "ButtonPressed", 300, 105, Tile, glyph, Accent), \
    TC_LABELLED(word "ButtonNormalPortrait", word "ButtonPressedPortrait", 147, 104, Tile, glyph, Accent)
#define TC_NP(base, w, h, look, glyph, tint) TC_PAIR(base "Normal", base "Pressed", w, h, look, glyph, tint)

inline constexpr ImageSpec images[] = {
    // Backgrounds and separators
    TC_J("DefaultBackground", 800, 480, Backdrop, Blue),
    TC_P("BlackBackground", 800, 480, Backdrop, Normal, None, Dark, 0),
    TC_J("DefaultBackgroundPortrait", 480, 800, Backdrop, Blue),
    TC_J("SplashScreen", 770, 462, Splash, Accent),
    TC_J("SplashScreenLite", 770, 462, Splash, Green),
    TC_P("ContentBackground", 292, 105, Panel, Normal, None, Light, 0),
    TC_P("MenuBg", 292, 425, Panel, Normal, None, Light, 0),
    TC_P("BannerBg", 781, 72, Panel, Normal, None, Light, 0),
    TC_P("InputBg", 782, 72, Panel, Normal, None, Dark, 0),
    TC_P("EqualizerBg", 346, 322, Panel, Normal, None, Dark, 0),
    TC_P("PopupWindowBackground", 712, 249, Panel, Normal, None, Light, LightFace),
    TC_P("TodoOptionsPopupBg", 503, 249, Panel, Normal, None, Light, LightFace),
    TC_P("ColorChooserPopupBg", 710, 351, Panel, Normal, None, Light, LightFace),
    TC_P("DownSpacer", 800, 20, Shade, Normal, None, Dark, 0),
    TC_P("HorizontalSeparator", 800, 4, HLine, Normal, None, Light, 0),
    TC_P("DottedLine", 38, 2, Dotted, Normal, None, Muted, 0),
    TC_P("PagesVerticalSeparator", 13, 54, VLine, Normal, None, Light, 0),
    TC_P("PopupWindowSeparator", 2, 164, VLine, Normal, None, Light, 0),
    TC_P("ColorChooserSeparator", 686, 2, HLine, Normal, None, Light, 0),

    // Home screen tiles
    TC_TILE("Asap", Bolt),
    TC_TILE("Calendar", CalendarMonth),
    TC_TILE("NextActions", FastForward),
    TC_TILE("Pages", Stories),
    TC_TILE("Projects", Folder),
    TC_TILE("Things", Checklist),
    TC_TILE("Today", Today),

    // Action buttons
    TC_ACTION("AlarmButton", Alarm, Accent),
    TC_ACTION("ApplyButton", Check, Green),
    TC_ACTION("AssignToProjectButton", MoveToFolder, Light),
    TC_ACTION("BrowserButton", Public, Blue),
    TC_ACTION("DeleteButton", Delete, Red),
    TC_ACTION("DetachButton", LinkOff, Light),
    TC_ACTION("ExecuteButton", Launch, Green),
    TC_ACTION("ModifyButton", Edit, Light),
    TC_ACTION("NextActionButton", SkipNext, Blue),
    TC_ACTION("NotDoneButton", RemoveDone, Light),
    TC_ACTION("ProjectButton", Folder, Light),
    TC_ACTION("RecurrenceButton", EventRepeat, Violet),
    TC_ACTION("TimeZoneButton", Globe, Blue),
    TC_ACTION("TodoAsapButton", Bolt, Accent),
    TC_ACTION("TodoPhoto", Camera, Light),
    TC_ACTION("TodoSketch", Brush, Light),
    TC_ACTION("TodoText", Notes, Light),
    TC_ACTION("TodoTodo", TaskAlt, Green),
    TC_ACTION("TodoVoice", Mic, Light),
    TC_PAIR("CancelAsapButton", "CancelAsapPressed", 104, 85, Button, FlashOff, Muted),
    TC_PAIR("CancelNextButton", "CancelNextPressed", 104, 85, Button, CancelNext, Muted),
    TC_P("ProjectButtonChecked", 104, 85, Button, Checked, Folder, Accent, 0),
    TC_P("ProjectButtonCheckedPressed", 104, 85, Button, CheckedPressed, Folder, Accent, 0),

    // Navigation buttons
    TC_NP("AttachmentButton", 76, 75, Round, Attach, Light),
    TC_NP("BackButton", 76, 75, Round, Back, Light),
    TC_NP("ExitButton", 76, 75, Round, Close, Light),
    TC_NP("MenuButton", 76, 75, Round, Menu, Light),
    TC_P("MenuButtonNormalLeft", 76, 75, Round, Normal, Menu, Light, 1),
    TC_P("MenuButtonPressedLeft", 76, 75, Round, Pressed, Menu, Light, 1),
    TC_NP("MenuCloseButton", 76, 75, Round, ExpandLess, Light),

    // Large buttons
    TC_PAIR("LeftArrowButton", "LeftArrowButtonPressed", 150, 134, Button, ChevronLeft, Light),
    TC_P("LeftArrowButtonDisabled", 150, 134, Button, Disabled, ChevronLeft, Light, 0),
    TC_PAIR("RightArrowButton", "RightArrowButtonPressed", 150, 134, Button, ChevronRight, Light),
    TC_P("RightArrowButtonDisabled", 150, 134, Button, Disabled, ChevronRight, Light, 0),
    TC_PAIR("NewFieldTypeButton", "NewFieldTypeButtonPressed", 150, 134, Button, AddBox, Green),
    TC_PAIR("DeleteFieldButton", "DeleteFieldButtonPressed", 150, 134, Button, DeleteSweep, Red),
    TC_PAIR("PlayerPlayButton", "PlayerPlayButtonPressed", 150, 134, Button, Play, Green),
    TC_PAIR("PlayerStopButton", "PlayerStopButtonPressed", 150, 134, Button, Stop, Light),
    TC_PAIR("PlayerZoomFullButton", "PlayerZoomFullButtonPressed", 150, 134, Button, ZoomFull, Light),
    TC_PAIR("PlayerZoomInButton", "PlayerZoomInButtonPressed", 150, 134, Button, ZoomIn, Light),
    TC_PAIR("PlayerZoomOutButton", "PlayerZoomOutButtonPressed", 150, 134, Button, ZoomOut, Light),
    TC_NP("PauseButton", 150, 134, Button, Pause, Light),

    // Small buttons
    TC_NP("EditButton", 60, 56, Button, Edit, Light),
    TC_NP("MinusButton", 60, 56, Button, Remove, Light),
    TC_NP("PlusButton", 60, 56, Button, Add, Light),
    TC_LABELLED("PatternDaySmallButtonNormal", "PatternDaySmallButtonPressed", 60, 56, Button, None, Light),
    TC_NP("RingtonePlayButton", 60, 56, Button, Play, Green),
    TC_NP("RingtoneStopButton", 60, 56, Button, Stop, Light),

    // Plug-in list
    TC_NP("PluginCheck", 55, 55, Button, CheckBox, Accent),
    TC_NP("PluginUncheck", 55, 55, Button, CheckBoxBlank, Muted),
    TC_NP("PluginEdit", 55, 55, Button, Settings, Light),
    TC_P("PluginProviderNormal", 55, 55, Glyph, Normal, Contacts, Blue, 0),
    TC_P("PluginStarterNormal", 55, 55, Glyph, Normal, Rocket, Accent, 0),
    TC_NP("Edit", 55, 55, Button, Edit, Light),
    TC_NP("MoveButton", 55, 55, Button, DragHandle, Muted),
    TC_NP("PluginBg", 781, 72, ListRow, None, Light),

    // Combo box, text box and list buttons
    TC_P("ComboBoxBeginNormal", 51, 56, ComboBegin, Normal, None, Light, 0),
    TC_P("ComboBoxBeginPressed", 51, 56, ComboBegin, Pressed, None, Light, 0),
    TC_P("ComboBoxEndNormal", 51, 56, ComboEnd, Normal, ExpandMore, Light, 0),
    TC_P("ComboBoxEndPressed", 51, 56, ComboEnd, Pressed, ExpandMore, Light, 0),
    TC_P("ComboBoxMidNormal", 1, 56, ComboMid, Normal, None, Light, 0),
    TC_P("ComboBoxMidPressed", 1, 56, ComboMid, Pressed, None, Light, 0),
    TC_P("TextboxRight", 17, 56, TextboxEnd, Normal, None, Light, 0),
    TC_P("ButtonBg", 278, 64, WideButton, Normal, None, Light, 0),
    TC_P("ButtonBgPressed", 278, 64, WideButton, Pressed, None, Light, 0),

    // Task list rows
    TC_NP("ListBackground", 800, 88, ListRow, None, Light),
    TC_PAIR("ListBackgroundNormalPortrait", "ListBackgroundPressedPortrait", 480, 80, ListRow, None, Light),
    TC_P("ListAlarm", 17, 54, StatusStrip, Normal, None, Accent, StripAlarm),
    TC_P("ListAlarmAttachment", 17, 54, StatusStrip, Normal, None, Accent, StripAlarm | StripAttachment),
    TC_P("ListAlarmRecurrent", 17, 54, StatusStrip, Normal, None, Accent, StripAlarm | StripRecurrent),
    TC_P("ListAttachment", 17, 54, StatusStrip, Normal, None, Accent, StripAttachment),
    TC_P("ListRecurrent", 17, 54, StatusStrip, Normal, None, Accent, StripRecurrent),
    TC_P("ListRecurrentAttachment", 17, 54, StatusStrip, Normal, None, Accent, StripRecurrent | StripAttachment),
    TC_P("ListAllEnabled", 17, 54, StatusStrip, Normal, None, Accent, StripAlarm | StripAttachment | StripRecurrent),
    TC_P("ListAllDisabled", 17, 54, StatusStrip, Normal, None, Muted, StripAllOff),
    TC_P("ListAsap", 55, 54, Glyph, Normal, Bolt, Accent, 0),
    TC_P("ListIsDone", 55, 54, Glyph, Normal, CheckCircle, Green, 0),
    TC_P("ListNextAction", 55, 54, Glyph, Normal, SkipNext, Blue, 0),
    TC_P("ListProject", 55, 54, Glyph, Normal, Folder, Violet, 0),

    // Small icons
    TC_P("AddAttachment", 30, 32, Glyph, Normal, Attach, Light, 0),
    TC_P("DisableProject", 30, 32, Glyph, Normal, FolderOff, Light, 0),
    TC_P("MakeAlarm", 30, 32, Glyph, Normal, AlarmAdd, Light, 0),
    TC_P("MakeProject", 30, 32, Glyph, Normal, NewFolder, Light, 0),
    TC_P("SetRecurrent", 30, 32, Glyph, Normal, Repeat, Light, 0),
    TC_P("TimeZone", 30, 32, Glyph, Normal, Globe, Light, 0),
    TC_P("ViewAttachment", 30, 32, Glyph, Normal, Visibility, Light, 0),
    TC_P("AlarmBell", 27, 30, Glyph, Normal, Bell, Accent, 0),
    TC_P("AlarmMissedBell", 27, 30, Glyph, Normal, NotificationImportant, Red, 0),
    TC_P("CheckmarkSmall", 27, 30, Glyph, Normal, Check, Green, 0),
    TC_P("ThingsBullet", 26, 26, Bullet, Normal, None, Accent, 0),
    TC_P("Marker", 29, 16, Marker, Normal, None, Accent, 0),
    TC_P("VolumeIcon", 52, 67, Glyph, Normal, VolumeUp, Light, 0),

    // Calendar
    TC_P("CalendarDayViewRect", 719, 1467, CalendarGrid, Normal, None, Light, 0),
    TC_P("CalendarWeekViewRect", 100, 1467, CalendarGrid, Normal, None, Light, 0),
    TC_P("CalendarWeekViewRectToday", 100, 1467, CalendarGrid, Active, None, Accent, 1),
    TC_P("CalendarMonthViewDay", 95, 74, MonthCell, Normal, None, Light, 0),
    TC_P("CalendarMonthViewInactiveDay", 95, 74, MonthCell, Inactive, None, Muted, 0),
    TC_P("CalendarMonthViewToday", 93, 73, MonthCell, Active, None, Accent, 1),
    TC_P("CalendarDotGradient", 36, 5, Dot, Normal, None, Light, 0),
    TC_P("CalendarMonthViewProjectDot", 36, 5, Dot, Normal, None, Violet, 0),
    TC_P("CalendarMonthViewThingDot", 36, 5, Dot, Normal, None, Accent, 0),

    // Alarms, recurrence and the stepped slider
    TC_NP("AlarmDone", 236, 244, Round, Check, Green),
    TC_NP("AlarmDisable", 236, 244, Round, BellOff, Red),
    TC_NP("AlarmLater", 236, 244, Round, Snooze, Blue),
    TC_P("AlarmEnabledButton", 189, 163, Round, Active, AlarmOn, Accent, 0),
    TC_P("AlarmDisabledButton", 189, 163, Round, Inactive, AlarmOff, Muted, 0),
    TC_P("AlarmPresetSelectorActive", 178, 83, WideButton, Active, None, Accent, LightFace),
    TC_P("AlarmPresetSelectorInactive", 178, 83, WideButton, Inactive, None, Light, LightFace),
    TC_P("AlarmBackground", 214, 310, Panel, Normal, None, Light, 0),
    TC_P("AlarmWidgetBackground", 180, 88, Panel, Normal, None, Light, 0),
    // A row that asks for an answer: the panel with a rim of its tint.
    TC_P("AlarmMissedBackground", 180, 88, Panel, Normal, None, Red, 0),
    TC_P("AlarmTodoBackground", 781, 74, Panel, Normal, None, Light, 0),
    TC_J("AlarmRedBackground", 800, 425, Backdrop, Red),
    TC_P("AlarmDateBackground", 557, 56, Panel, Normal, None, Dark, 0),
    TC_P("RecurrenceButtonEnabled", 121, 117, Round, Active, Repeat, Violet, 0),
    TC_P("RecurrenceButtonDisabled", 121, 117, Round, Inactive, Repeat, Muted, 0),
    TC_P("PatternTypeButtonEnabled", 133, 129, Button, Checked, None, Accent, LightFace),
    TC_P("PatternTypeButtonDisabled", 133, 129, Button, Normal, None, Light, LightFace),
    TC_P("RecurrencePatternHugeButtonPressed", 133, 129, Button, Pressed, None, Accent, 0),
    TC_LABELLED("RecurrencePatternDoubleButtonNormal", "RecurrencePatternDoubleButtonPressed", 123, 54, WideButton,
                None, Light),
    TC_P("NiceSliderBackground", 757, 127, Panel, Normal, None, Dark, 0),
    TC_P("NiceSliderButton", 54, 54, Knob, Normal, None, Accent, 0),

    // Settings hub icons
    TC_P("AlarmSettingsIcon", 160, 66, Glyph, Normal, Alarm, Accent, 0),
    TC_P("FieldTypeSettingsIcon", 160, 66, Glyph, Normal, Tune, Blue, 0),
    TC_P("PlugInSettingsIcon", 160, 66, Glyph, Normal, Extension, Green, 0),
    TC_P("RegionalSettingsIcon", 160, 66, Glyph, Normal, Language, Blue, 0),
    TC_P("SyncSettingsIcon", 160, 66, Glyph, Normal, Sync, Violet, 0),
    TC_P("ThemeSettingsIcon", 160, 66, Glyph, Normal, Palette, Accent, 0),

    // Recorder
    TC_NP("RecorderButton", 186, 187, Round, None, Light),
    TC_P("RecorderPlayIcon", 100, 100, Glyph, Normal, Play, Green, 0),
    TC_P("RecorderRecordIcon", 100, 100, Glyph, Normal, Record, Red, 0),
    TC_P("RecorderRecordStopIcon", 100, 100, Glyph, Normal, StopCircle, Red, 0),
    TC_P("RecorderStopIcon", 100, 100, Glyph, Normal, Stop, Light, 0),

    // Other controls
    TC_P("ArrowUp", 68, 65, Round, Normal, ArrowUp, Light, 0),
    TC_P("ArrowDown", 68, 65, Round, Normal, ArrowDown, Light, 0),
    TC_P("ArrowLeft", 68, 65, Round, Normal, Back, Light, 0),
    TC_P("ArrowRight", 68, 65, Round, Normal, ArrowForward, Light, 0),
    TC_NP("Backspace", 84, 64, Button, Backspace, Light),
    TC_P("ScrollUpArrow", 146, 26, ScrollTab, Normal, ExpandLess, Light, 0),
    TC_P("ScrollDownArrow", 146, 26, ScrollTab, Normal, ExpandMore, Light, 1),
    // The time chooser's side switch carries its dark vertical words itself.
    TC_LABELLED("TimeChooserStateSwitcherButtonNormal", "TimeChooserStateSwitcherButtonPressed", 95, 252, Button, None,
                Accent),
    TC_PAIR("NewFieldButton", "NewFieldButtonPressed", 75, 67, Button, Add, Green),
    TC_P("ColorButtonNormal", 70, 70, ColorRing, Normal, None, Light, 0),
    TC_P("ColorButtonChecked", 70, 70, ColorRing, Checked, Check, Light, 0),
    TC_NP("SaveButton", 197, 75, WideButton, Check, Green),
    TC_NP("CancelButton", 197, 75, WideButton, Close, Red),
};

#undef TC_P
#undef TC_J
#undef TC_PAIR
#undef TC_ACTION
#undef TC_LABELLED
#undef TC_TILE
#undef TC_NP

inline constexpr std::size_t imageCount = sizeof(images) / sizeof(images[0]);

// The pictures installed for the background chooser, each a file "<name>.jpg" of the
// installed background folder.
inline constexpr ImageSpec backgrounds[] = {
    {"Midnight", 800, 480, Format::Jpeg, Look::Backdrop, State::Normal, Icon::None, Tint::Blue, 0},
    {"Lagoon", 800, 480, Format::Jpeg, Look::Backdrop, State::Normal, Icon::None, Tint::Green, 0},
    {"Dusk", 800, 480, Format::Jpeg, Look::Backdrop, State::Normal, Icon::None, Tint::Violet, 0},
    {"Graphite", 800, 480, Format::Jpeg, Look::Backdrop, State::Normal, Icon::None, Tint::Dark, 0},
};

// A file in a subfolder of the theme folder that no screen asks for.
inline constexpr ImageSpec extraImage = {"themes/blue/pattern_button_bg_pressed.png", 123, 54,
    Format::Png, Look::WideButton, State::Pressed, Icon::None, Tint::Blue, 0};

// Names the screens ask for that the theme deliberately lacks: lookups give null pixmaps.
inline constexpr const char* absentNames[] = {
    "ComboBoxBeginDisabled", "ComboBoxMidDisabled", "ComboBoxEndDisabled",
    "ComboBox575Normal", "ComboBox575Pressed",
    "VolumeComboBoxNormal", "VolumeComboBoxPressed",
    "RingtonePlayNormal", "RingtonePlayPressed",
    "SettingsAlarm", "RegionalComboboxBg",
};

} // namespace ThemeCatalog

#endif
