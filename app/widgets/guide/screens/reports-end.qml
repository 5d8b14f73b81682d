import QtQuick 2.15
import TavixGuide 0.1

// Task editor, the end date.
TavixGuide {
    WhatsThisElement {
        text: "Tap the month, the day or the time to choose what to set for the end date."
        textLocation: "bottom"
        x: 130; y: 150
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 400; y: 150
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 650; y: 150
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
        x: 400; y: 144
        action: "drag"
        actionTextLocation: "below"
        dragToX: 300; dragToY: 144
        performActionForReal: true
        duration: 1500
    }
    WhatsThisElement {
        textLocation: "top"
        x: 300; y: 144
        action: "drag"
        actionTextLocation: "below"
        dragToX: 400; dragToY: 144
        performActionForReal: true
        duration: 1500
    }
    WhatsThisElement {
        text: "Tap here to set the start date instead."
        textLocation: "bottom"
        x: 200; y: 30
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "To clear the field, tap erase; tapping it on an empty field goes back a step."
        textLocation: "bottom"
        x: 740; y: 110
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
        x: 740; y: 380
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Close the editor without saving."
        textLocation: "bottom"
        x: 760; y: -30
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Set an alarm for the task."
        textLocation: "top"
        x: 250; y: 380
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Make the task repeat, or change its time zone."
        textLocation: "top"
        x: 500; y: 380
        actionTextLocation: "above"
    }
}
