import QtQuick 2.15
import TavixGuide 0.1

// Recurrence editor, monthly by pattern.
TavixGuide {
    WhatsThisElement {
        text: "Choose the first, second, third or fourth ..."
        textLocation: "bottom"
        x: 217; y: 303
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 333; y: 303
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "... weekday of the month."
        textLocation: "bottom"
        x: 258; y: 372
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 326; y: 372
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 458; y: 372
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Or the last day of the month."
        textLocation: "top"
        x: 704; y: 337
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Or repeat on single dates."
        textLocation: "top"
        x: 72; y: 211
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Switch the recurrence on or off."
        textLocation: "bottom"
        x: 72; y: 68
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Repeat every N ..."
        textLocation: "bottom"
        x: 424; y: 39
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "... days, weeks, months or years."
        textLocation: "bottom"
        x: 690; y: 39
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "The first day of the recurrence."
        textLocation: "top"
        x: 424; y: 104
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "The last day, or leave it open to repeat for ever."
        textLocation: "top"
        x: 690; y: 104
        actionTextLocation: "above"
    }
}
