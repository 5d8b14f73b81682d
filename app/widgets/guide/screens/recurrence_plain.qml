import QtQuick 2.15
import TavixGuide 0.1

// Recurrence editor.
TavixGuide {
    WhatsThisElement {
        text: "Switch the recurrence on or off."
        textLocation: "bottom"
        x: 700; y: 30
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Repeat every N ..."
        textLocation: "bottom"
        x: 160; y: 130
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "... days, weeks, months or years."
        textLocation: "bottom"
        x: 400; y: 130
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "The first day of the recurrence."
        textLocation: "top"
        x: 200; y: 330
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "The last day, or leave it open to repeat for ever."
        textLocation: "top"
        x: 600; y: 330
        actionTextLocation: "above"
    }
}
