import QtQuick 2.15
import TavixGuide 0.1

// Action settings, adding and editing.
TavixGuide {
    WhatsThisElement {
        text: "Tap an action to edit its fields."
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
        text: "Type the name of a new action ..."
        textLocation: "top"
        x: 300; y: 380
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "... and add it."
        textLocation: "top"
        x: 754; y: 381
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Drag up to see more actions."
        textLocation: "top"
        x: 400; y: 290
        action: "drag"
        actionTextLocation: "right"
        dragToX: 400; dragToY: 30
        performActionForReal: true
        duration: 2200
    }
    WhatsThisElement {
        text: "To delete actions, choose Delete in the menu."
        textLocation: "bottom"
        x: 400; y: -100
        action: "none"
        actionTextLocation: "none"
        duration: 3000
    }
}
