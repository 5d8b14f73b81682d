import QtQuick 2.15
import TavixGuide 0.1

// Regional settings.
TavixGuide {
    WhatsThisElement {
        text: "The language of the program."
        textLocation: "bottom"
        x: 400; y: 60
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Your home time zone."
        textLocation: "bottom"
        x: 400; y: 170
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "The first day of the week: Monday ..."
        textLocation: "top"
        x: 250; y: 300
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "... or Sunday."
        textLocation: "top"
        x: 550; y: 300
        actionTextLocation: "above"
    }
}
