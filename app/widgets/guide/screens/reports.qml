import QtQuick 2.15
import TavixGuide 0.1

// Task editor, the start date.
TavixGuide {
    WhatsThisElement {
        text: "Tap a month, a week, a day or a time to choose the start date."
        textLocation: "bottom"
        x: 130; y: 213
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 416; y: 297
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 640; y: 121
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Drag up or down to change the value."
        textLocation: "top"
        x: 400; y: 294
        action: "drag"
        actionTextLocation: "right"
        dragToX: 400; dragToY: 144
        performActionForReal: true
        duration: 1500
    }
    WhatsThisElement {
        text: "Drag sideways to pick the next column."
        textLocation: "top"
        x: 400; y: 213
        action: "drag"
        actionTextLocation: "below"
        dragToX: 300; dragToY: 213
        performActionForReal: true
        duration: 1500
    }
    WhatsThisElement {
        textLocation: "top"
        x: 300; y: 213
        action: "drag"
        actionTextLocation: "below"
        dragToX: 400; dragToY: 213
        performActionForReal: true
        duration: 1500
    }
    WhatsThisElement {
        text: "Tap here to set the end date instead."
        textLocation: "bottom"
        x: 776; y: 215
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "To clear the field, tap erase; tapping it on an empty field goes back a step."
        textLocation: "bottom"
        x: 744; y: 46
        actionTextLocation: "left"
    }
    WhatsThisElement {
        text: "Attach a photo, a note, a sketch or a voice memo."
        textLocation: "top"
        x: 60; y: 380
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Save the task and close the editor."
        textLocation: "top"
        x: 281; y: 385
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Close the editor without saving."
        textLocation: "top"
        x: 518; y: 385
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Open the menu to set an alarm for the task ..."
        textLocation: "top"
        x: 760; y: 386
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "... to make the task repeat, or to change its time zone."
        textLocation: "top"
        x: 760; y: 386
        actionTextLocation: "above"
    }
}
