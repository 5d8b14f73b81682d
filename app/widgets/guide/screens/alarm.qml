import QtQuick 2.15
import TavixGuide 0.1

// Alarm editor.
TavixGuide {
    WhatsThisElement {
        text: "Switch the alarm on or off."
        textLocation: "bottom"
        x: 700; y: 40
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "How long before the deadline the first alarm rings."
        textLocation: "bottom"
        x: 400; y: 150
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "How often the alarm rings again."
        textLocation: "top"
        x: 400; y: 260
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Or pick one of your presets."
        textLocation: "top"
        x: 400; y: 370
        actionTextLocation: "above"
    }
}
