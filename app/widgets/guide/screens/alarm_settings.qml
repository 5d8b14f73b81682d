import QtQuick 2.15
import TavixGuide 0.1

// Alarm settings: each point lies on the widget it explains.
TavixGuide {
    WhatsThisElement {
        text: "The ringtone to use"
        textLocation: "bottom"
        x: 260; y: 60
        action: "tap"
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Preview the ringtone"
        textLocation: "bottom"
        x: 535; y: 60
        action: "tap"
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Volume of ringtone"
        textLocation: "bottom"
        x: 715; y: 60
        action: "tap"
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "These are the values you can select from for the First Alarm and Remind Every options when setting an alarm"
        textLocation: "bottom"
        x: 370; y: 170
        action: "tap"
        actionTextLocation: "below"
        duration: 4000
    }
    WhatsThisElement {
        text: "You can add and remove them here"
        textLocation: "bottom"
        x: 675; y: 170
        action: "tap"
        actionTextLocation: "below"
        duration: 800
    }
    WhatsThisElement {
        textLocation: "bottom"
        x: 755; y: 170
        action: "tap"
        actionTextLocation: "below"
        duration: 800
    }
    WhatsThisElement {
        text: "Select a preset to edit it"
        textLocation: "top"
        x: 110; y: 283
        action: "tap"
        actionTextLocation: "below"
        duration: 300
    }
    WhatsThisElement {
        textLocation: "top"
        x: 305; y: 283
        action: "tap"
        actionTextLocation: "below"
        duration: 300
    }
    WhatsThisElement {
        textLocation: "top"
        x: 500; y: 283
        action: "tap"
        actionTextLocation: "below"
        duration: 300
    }
    WhatsThisElement {
        textLocation: "top"
        x: 700; y: 283
        action: "tap"
        actionTextLocation: "below"
        duration: 300
    }
    WhatsThisElement {
        text: "The alarm will first go off this long before the deadline"
        textLocation: "top"
        x: 325; y: 363
        action: "tap"
        actionTextLocation: "above"
        duration: 2500
    }
    WhatsThisElement {
        text: "It will subsequently go off at the specified interval"
        textLocation: "top"
        x: 715; y: 363
        action: "tap"
        actionTextLocation: "above"
        duration: 2500
    }
}
