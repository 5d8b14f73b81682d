import QtQuick 2.15
import TavixGuide 0.1

// Voice recorder.
TavixGuide {
    WhatsThisElement {
        text: "Tap to start recording, and tap again to stop."
        textLocation: "bottom"
        x: 400; y: 212
        actionTextLocation: "below"
        duration: 4000
    }
}
