import QtQuick 2.15
import TavixGuide 0.1

// Task list.
TavixGuide {
    WhatsThisElement {
        text: "Tap a task to see what you can do with it."
        textLocation: "bottom"
        x: 300; y: 125
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Tap the marker at the right to edit the task."
        textLocation: "bottom"
        x: 752; y: 125
        actionTextLocation: "left"
    }
    WhatsThisElement {
        text: "Drag up or down to scroll the list."
        textLocation: "top"
        x: 440; y: 380
        action: "drag"
        actionTextLocation: "left"
        dragToX: 440; dragToY: 230
        performActionForReal: true
        duration: 1800
    }
}
