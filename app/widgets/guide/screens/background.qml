import QtQuick 2.15
import TavixGuide 0.1

// Background settings.
TavixGuide {
    WhatsThisElement {
        text: "Tap a picture to make it the background."
        textLocation: "bottom"
        x: 140; y: 99
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 140; y: 277
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Drag up to see more pictures."
        textLocation: "top"
        x: 500; y: 370
        action: "drag"
        actionTextLocation: "left"
        dragToX: 500; dragToY: 110
        performActionForReal: true
        duration: 2000
    }
}
