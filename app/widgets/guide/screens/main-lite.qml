import QtQuick 2.15
import TavixGuide 0.1

// Home screen. Each pointer goes to its tile where the layout put it; the captions of
// pointers in the lower half go to the top of the screen, and the others to the bottom.
TavixGuide {
    id: guide

    WhatsThisElement {
        readonly property point at: guide.pointIn("thingsButton", 0.5, 0.5, 148, 83)
        text: "Tap here to write a new task."
        textLocation: "bottom"
        x: at.x; y: at.y
        actionTextLocation: "below"
    }
    WhatsThisElement {
        readonly property point at: guide.pointIn("thingsWidget", 0.5, 0.5, 445, 83)
        text: "All your tasks in one list."
        textLocation: "bottom"
        x: at.x; y: at.y
        actionTextLocation: "below"
    }
    WhatsThisElement {
        readonly property point at: guide.pointIn("todayButton", 0.5, 0.5, 148, 188)
        text: "A new task for today."
        textLocation: "bottom"
        x: at.x; y: at.y
        actionTextLocation: "below"
    }
    WhatsThisElement {
        readonly property point at: guide.pointIn("todayWidget", 0.5, 0.5, 445, 188)
        text: "Everything that is due today."
        textLocation: "bottom"
        x: at.x; y: at.y
        actionTextLocation: "below"
    }
    WhatsThisElement {
        readonly property point at: guide.pointIn("calendarPreview", 0.5, 0.5, 445, 365)
        text: "Your tasks in the calendar, by month, week or day."
        textLocation: "top"
        x: at.x; y: at.y
        actionTextLocation: "above"
    }
    WhatsThisElement {
        readonly property point at: guide.pointIn("scrollArea_2", 0.5, 0.3, 700, 140)
        text: "The coming alarms."
        textLocation: "bottom"
        x: at.x; y: at.y
        actionTextLocation: "below"
    }
}
