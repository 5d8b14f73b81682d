import QtQuick 2.15
import GestureSimulator 0.1
import "CompileElements.js" as Compiler

// The guide engine: turns its WhatsThisElement children into one animation of a
// pointer, an action label and a caption panel, and on request performs the gestures
// on the covered widget for real.
Item {
    id: guide

    default property list<QtObject> elements
    property bool running: false
    property bool paused: false
    property alias targetWidget: simulator.target
    // How far into their course (ms) the animations that bring the guide in (the caption's
    // first slide, a derived guide's fade) start, so that its first frame already shows
    // them.
    property real entryLeadMs: 0

    signal finished()

    function start() { running = true; }
    function stop() { running = false; }
    function restart() { stop(); start(); }
    function pause() { paused = true; }
    function resume() { paused = false; }

    anchors.fill: parent ? parent : undefined

    onElementsChanged: {
        d.changed = true;
        for (var i = 0; i < elements.length; ++i)
            d.follow(elements[i]);
        if (!d.loaded) {
            d.loaded = true;
            firstLoadTimer.start();
        }
    }
    onWidthChanged: d.changed = true
    onHeightChanged: d.changed = true

    // Compiles the animation for the elements where they stand now, unless nothing they
    // are compiled from changed since, or the text compiled last already takes them
    // there; start() then only plays it.
    function prepareAnimation() {
        if (d.animation && !d.changed)
            return;
        var text = d.compile();
        d.changed = false;
        if (d.animation && text === d.compiledText)
            return;
        if (d.animation) {
            d.animation.stop();
            d.animation.destroy();
        }
        d.animation = Qt.createQmlObject(text, guide, "WhatsThisGuideAnimation");
        d.compiledText = text;
    }

    onRunningChanged: {
        if (running)
            prepareAnimation();
        if (d.animation) {
            if (running)
                d.animation.restart();
            else
                d.animation.stop();
        }
        if (!running)
            simulator.cancel();
    }

    onPausedChanged: {
        if (d.animation && d.animation.running)
            d.animation.paused = paused;
    }

    QtObject {
        id: d
        property var animation: null
        // The source text the animation was compiled from.
        property string compiledText: ""
        property bool loaded: false
        // Whether a step or the guide's size changed since the last compilation.
        property bool changed: true
        // The step properties the compiled text is made of.
        readonly property var stepProperties: ["text", "textLocation", "x", "y", "action", "actionTextLocation",
                                               "dragToX", "dragToY", "performActionForReal", "duration", "repeat"]
        property var followed: []

        function markChanged() {
            changed = true;
        }

        function follow(element) {
            if (followed.indexOf(element) >= 0)
                return;
            var list = followed;
            list.push(element);
            followed = list;
            for (var i = 0; i < stepProperties.length; ++i) {
                var signal = element[stepProperties[i] + "Changed"];
                if (signal)
                    signal.connect(markChanged);
            }
        }

        function measured(item) {
            return { text: item.text, width: item.width, height: item.height };
        }

        function compile() {
            var geometry = { x: guide.x, y: guide.y, width: guide.width, height: guide.height,
                             pointerWidth: pointer.width, pointerHeight: pointer.height };
            var labels = { "tap": measured(tapLabel), "longtap": measured(longTapLabel),
                           "drag": measured(dragLabel), "swipe": measured(swipeLabel),
                           "": measured(emptyLabel), "none": measured(noneLabel) };
            return Compiler.compile(guide.elements, geometry, labels);
        }
    }

    Timer {
        id: firstLoadTimer
        interval: 0
        onTriggered: if (guide.running) guide.restart()
    }

    GestureSimulator { id: simulator }

    // Hidden labels that measure the action label for each gesture.
    Label { id: tapLabel; visible: false; text: "Tap" }
    Label { id: longTapLabel; visible: false; text: "Long Tap" }
    Label { id: dragLabel; visible: false; text: "Drag" }
    Label { id: swipeLabel; visible: false; text: "Swipe" }
    Label { id: emptyLabel; visible: false; text: "" }
    Label { id: noneLabel; visible: false; text: "" }

    MainText { id: mainText; z: 1; entryLeadMs: guide.entryLeadMs }
    Label { id: label; z: 2 }
    Pointer { id: pointer; z: 3; x: -width; y: -height; opacity: 0.9 }
}
