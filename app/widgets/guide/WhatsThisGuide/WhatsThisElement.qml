import QtQuick 2.15

// One step of a demonstration: where the pointer goes, what it does there and what
// the caption says.
QtObject {
    // Caption; an empty text keeps the caption of the step before.
    property string text: ""
    // "top", "bottom" or "none".
    property string textLocation: "bottom"
    // The point of the step in the covered widget's pixels (the pointer's centre).
    property int x: 0
    property int y: 0
    // "", "none", "tap", "longtap", "drag" or "swipe".
    property string action: "tap"
    // "above", "below", "left", "right" or "none".
    property string actionTextLocation: "below"
    property int dragToX: x
    property int dragToY: y
    // Also send the gesture to the covered widget.
    property bool performActionForReal: false
    // One demonstration in ms: at least 300 for a tap, 1100 for a long tap, 1400 for a drag.
    property int duration: 1200
    property int repeat: 1
}
