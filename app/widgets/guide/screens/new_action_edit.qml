import QtQuick 2.15
import TavixGuide 0.1

// Action editor.
TavixGuide {
    WhatsThisElement {
        text: "Tap a field of the action to select it."
        textLocation: "bottom"
        x: 200; y: 100
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 400; y: 100
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Move the field to the left ..."
        textLocation: "top"
        x: 150; y: 380
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "... or to the right."
        textLocation: "top"
        x: 320; y: 380
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Remove the field."
        textLocation: "top"
        x: 490; y: 380
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Add a field."
        textLocation: "top"
        x: 680; y: 380
        actionTextLocation: "above"
    }
}
