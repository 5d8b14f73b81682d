import QtQuick 2.15
import TavixGuide 0.1

// Regional settings.
TavixGuide {
    WhatsThisElement {
        text: "The language of the program."
        textLocation: "bottom"
        x: 597; y: 37
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Your home time zone."
        textLocation: "bottom"
        x: 400; y: 150
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "The first day of the week: Monday ..."
        textLocation: "top"
        x: 530; y: 222
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "... or Sunday."
        textLocation: "top"
        x: 705; y: 222
        actionTextLocation: "above"
    }
}
