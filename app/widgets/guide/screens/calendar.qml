import QtQuick 2.15
import TavixGuide 0.1

// Calendar, month view.
TavixGuide {
    WhatsThisElement {
        text: "Tap a week number to see that week."
        textLocation: "bottom"
        x: 40; y: 105
        actionTextLocation: "right"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 40; y: 250
        actionTextLocation: "right"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 40; y: 318
        actionTextLocation: "right"
    }
    WhatsThisElement {
        text: "Tap a day to see its tasks."
        textLocation: "bottom"
        x: 250; y: 105
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 540; y: 250
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 640; y: 318
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Flick up for the next month ..."
        textLocation: "top"
        x: 400; y: 400
        action: "swipe"
        actionTextLocation: "right"
        dragToX: 400; dragToY: 100
        performActionForReal: true
        duration: 1500
    }
    WhatsThisElement {
        text: "... and down for the previous one."
        textLocation: "bottom"
        x: 400; y: 100
        action: "swipe"
        actionTextLocation: "right"
        dragToX: 400; dragToY: 400
        performActionForReal: true
        duration: 2000
    }
}
