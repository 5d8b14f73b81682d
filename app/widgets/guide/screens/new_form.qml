import QtQuick 2.15
import TavixGuide 0.1

// Task editor, choosing the action.
TavixGuide {
    WhatsThisElement {
        text: "Type a new action ..."
        textLocation: "bottom"
        x: 300; y: 40
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "... or pick one from the list."
        textLocation: "bottom"
        x: 400; y: 200
        actionTextLocation: "right"
    }
    WhatsThisElement {
        text: "Tap a field to fill in another part of the task."
        textLocation: "bottom"
        x: 560; y: 40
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
