import QtQuick 2.15
import TavixGuide 0.1

// Action settings, deleting.
TavixGuide {
    WhatsThisElement {
        text: "Tap the actions you want to delete."
        textLocation: "bottom"
        x: 300; y: 91
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 300; y: 203
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Delete the selected actions."
        textLocation: "top"
        x: 680; y: 380
        actionTextLocation: "above"
    }
    WhatsThisElement {
        textLocation: "top"
        x: 400; y: 300
        action: "drag"
        actionTextLocation: "right"
        dragToX: 400; dragToY: -100
        duration: 1500
    }
    WhatsThisElement {
        text: "To add or edit actions, choose Edit in the menu."
        textLocation: "bottom"
        x: 400; y: -100
        action: "none"
        actionTextLocation: "none"
        duration: 3000
    }
}
