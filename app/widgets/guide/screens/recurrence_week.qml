import QtQuick 2.15
import TavixGuide 0.1

// Recurrence editor, weekly.
TavixGuide {
    WhatsThisElement {
        text: "Tap the weekdays on which the task repeats."
        textLocation: "bottom"
        x: 231; y: 211
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 481; y: 211
        actionTextLocation: "below"
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 731; y: 211
        actionTextLocation: "below"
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
