import QtQuick 2.15
import TavixGuide 0.1

// Home screen.
TavixGuide {
    WhatsThisElement {
        text: "Tap here to write a new task."
        textLocation: "bottom"
        x: 120; y: 80
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "All your tasks in one list."
        textLocation: "bottom"
        x: 400; y: 80
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "A new task for today."
        textLocation: "top"
        x: 120; y: 260
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Everything that is due today."
        textLocation: "top"
        x: 400; y: 260
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "Your tasks in the calendar, by month, week or day."
        textLocation: "bottom"
        x: 680; y: 80
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "The coming alarms."
        textLocation: "top"
        x: 680; y: 300
        actionTextLocation: "above"
    }
}
