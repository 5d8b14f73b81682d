import QtQuick 2.15
import TavixGuide 0.1

// Settings.
TavixGuide {
    WhatsThisElement {
        text: "Ringtones and alarm presets."
        textLocation: "bottom"
        x: 220; y: 120
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "The background picture."
        textLocation: "bottom"
        x: 578; y: 120
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Language, time zone and week start."
        textLocation: "top"
        x: 220; y: 310
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "The actions and their fields."
        textLocation: "top"
        x: 578; y: 310
        actionTextLocation: "above"
    }
}
