import QtQuick 2.15
import TavixGuide 0.1

// Action editor.
TavixGuide {
    WhatsThisElement {
        text: "Tap a field of the action to select it."
        textLocation: "bottom"
        x: 80; y: 192
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 320; y: 192
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Move the field to the left ..."
        textLocation: "top"
        x: 120; y: 338
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "... or to the right."
        textLocation: "top"
        x: 676; y: 338
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Remove the field."
        textLocation: "top"
        x: 490; y: 338
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Add a field."
        textLocation: "top"
        x: 305; y: 338
        actionTextLocation: "above"
    }
}
