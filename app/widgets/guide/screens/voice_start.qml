import QtQuick 2.15
import TavixGuide 0.1

// Voice recorder.
TavixGuide {
    WhatsThisElement {
        text: "Tap to start recording, and tap again to stop."
        textLocation: "bottom"
        x: 182; y: 285
        actionTextLocation: "below"
        duration: 4000
    }
}
