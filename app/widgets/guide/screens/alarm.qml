import QtQuick 2.15
import TavixGuide 0.1

// Alarm editor.
TavixGuide {
    WhatsThisElement {
        text: "Switch the alarm on or off."
        textLocation: "bottom"
        x: 105; y: 145
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "How long before the deadline the first alarm rings."
        textLocation: "bottom"
        x: 378; y: 197
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "How often the alarm rings again."
        textLocation: "top"
        x: 678; y: 197
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Or pick one of your presets."
        textLocation: "top"
        x: 300; y: 290
        actionTextLocation: "above"
    }
}
