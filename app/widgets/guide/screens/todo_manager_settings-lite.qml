import QtQuick 2.15
import TavixGuide 0.1

// Settings.
TavixGuide {
    WhatsThisElement {
        text: "Ringtones and alarm presets."
        textLocation: "bottom"
        x: 200; y: 100
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "The background picture."
        textLocation: "bottom"
        x: 600; y: 100
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Language, time zone and week start."
        textLocation: "top"
        x: 200; y: 300
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "The actions and their fields."
        textLocation: "top"
        x: 600; y: 300
        actionTextLocation: "above"
    }
}
