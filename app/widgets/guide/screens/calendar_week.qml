import QtQuick 2.15
import TavixGuide 0.1

// Calendar, week view.
TavixGuide {
    WhatsThisElement {
        text: "Tap a day to see it on its own."
        textLocation: "bottom"
        x: 127; y: 25
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 425; y: 25
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 640; y: 25
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Flick left for the next week ..."
        textLocation: "bottom"
        x: 700; y: 212
        action: "swipe"
        actionTextLocation: "above"
        dragToX: 100; dragToY: 212
        performActionForReal: true
        duration: 2000
    }
    WhatsThisElement {
        text: "... and right for the previous one."
        textLocation: "bottom"
        x: 100; y: 212
        action: "swipe"
        actionTextLocation: "above"
        dragToX: 700; dragToY: 212
        performActionForReal: true
        duration: 2000
    }
    WhatsThisElement {
        text: "Drag up or down to scroll through the hours."
        textLocation: "top"
        x: 400; y: 400
        action: "drag"
        actionTextLocation: "right"
        dragToX: 400; dragToY: 100
        performActionForReal: true
        duration: 1500
    }
    WhatsThisElement {
        textLocation: "top"
        x: 400; y: 100
        action: "drag"
        actionTextLocation: "right"
        dragToX: 400; dragToY: 400
        performActionForReal: true
        duration: 1500
    }
}
