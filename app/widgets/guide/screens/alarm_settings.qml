import QtQuick 2.15
import TavixGuide 0.1

// Alarm settings.
TavixGuide {
    WhatsThisElement {
        text: "Choose the ringtone of alarms."
        textLocation: "bottom"
        x: 250; y: 40
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Listen to it."
        textLocation: "bottom"
        x: 560; y: 40
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Set the volume."
        textLocation: "bottom"
        x: 400; y: 120
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "The intervals you can pick for alarms."
        textLocation: "bottom"
        x: 200; y: 220
        actionTextLocation: "right"
    }
    WhatsThisElement {
        text: "Add an interval ..."
        textLocation: "bottom"
        x: 560; y: 200
        actionTextLocation: "left"
    }
    WhatsThisElement {
        text: "... or remove the selected one."
        textLocation: "bottom"
        x: 660; y: 200
        actionTextLocation: "below"
    }
    WhatsThisElement {
        text: "Your four presets:"
        textLocation: "top"
        x: 100; y: 330
        actionTextLocation: "above"
    }
    WhatsThisElement {
        textLocation: "top"
        x: 300; y: 330
        actionTextLocation: "above"
    }
    WhatsThisElement {
        textLocation: "top"
        x: 500; y: 330
        actionTextLocation: "above"
    }
    WhatsThisElement {
        textLocation: "top"
        x: 700; y: 330
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "The first alarm of a preset."
        textLocation: "top"
        x: 250; y: 390
        actionTextLocation: "above"
    }
    WhatsThisElement {
        text: "And how often it repeats."
        textLocation: "top"
        x: 550; y: 390
        actionTextLocation: "above"
    }
}
