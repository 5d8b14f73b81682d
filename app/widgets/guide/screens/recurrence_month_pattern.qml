import QtQuick 2.15
import TavixGuide 0.1

// Recurrence editor, monthly by pattern.
TavixGuide {
    WhatsThisElement {
        text: "Choose the first, second, third or fourth ..."
        textLocation: "bottom"
        x: 150; y: 200
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 300; y: 200
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "... weekday of the month."
        textLocation: "bottom"
        x: 450; y: 200
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 580; y: 200
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 700; y: 200
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Or the last day of the month."
        textLocation: "top"
        x: 200; y: 270
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Or repeat on single dates."
        textLocation: "top"
        x: 600; y: 270
        actionTextLocation: "above"
    }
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
