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
