import QtQuick 2.15

// The caption panel. It slides out of its old edge and in at its new one whenever its
// location changes; a queued text is put in while the panel is out of sight.
Item {
    id: panel

    property string text: ""
    // "top", "bottom" or "none".
    property string location: "none"
    property string currentPhase: ""

    property string previousLocation: "none"
    property string lastLocation: "none"
    property string queuedText: ""
    property bool hasQueuedText: false
    property bool animateHeight: false
    // How far into its course (ms) the slide in from "none" starts.
    property real entryLeadMs: 0
    readonly property int slideMs: 450
    readonly property bool animating: slide.running || heightAnimation.running

    function queueText(s) {
        queuedText = s;
        hasQueuedText = true;
    }

    function outsideY(side) {
        return side === "top" ? -height : parent.height;
    }

    function clearAnchors() {
        anchors.top = undefined;
        anchors.bottom = undefined;
        anchors.topMargin = 0;
        anchors.bottomMargin = 0;
    }

    // Slides to the given y, starting leadMs into the slide's course (it moves evenly).
    function slideTo(to, leadMs) {
        slide.stop();
        var lead = Math.max(0, Math.min(leadMs || 0, slideMs));
        y += (to - y) * lead / slideMs;
        slide.duration = slideMs - lead;
        slide.to = to;
        slide.start();
    }

    function enterPhase(phase) {
        currentPhase = phase;
        if (phase === "")
            return;
        clearAnchors();
        switch (phase) {
        case "move out":
            slideTo(outsideY(previousLocation));
            break;
        case "teleport":
            animateHeight = false;
            if (hasQueuedText) {
                text = queuedText;
                hasQueuedText = false;
            }
            animateHeight = true;
            slide.stop();
            y = outsideY(location);
            // It slides in from there at once: the first frame of a guide shows it coming.
            enterPhase("move in");
            break;
        case "move in":
            slideTo(location === "top" ? -5 : parent.height - (height - 5),
                    previousLocation === "none" ? entryLeadMs : 0);
            break;
        case "anchor":
            if (location === "top") {
                anchors.top = parent.top;
                anchors.topMargin = -5;
            } else if (location === "bottom") {
                anchors.bottom = parent.bottom;
                anchors.bottomMargin = -5;
            }
            currentPhase = "";
            break;
        default:
            console.log("MainText.currentPhase: invalid phase");
        }
    }

    function slideFinished() {
        if (currentPhase === "move out")
            enterPhase(location !== "none" ? "teleport" : "");
        else if (currentPhase === "move in")
            enterPhase("anchor");
    }

    onLocationChanged: {
        if (location !== "top" && location !== "bottom" && location !== "none")
            throw new Error("invalid string specified for MainText.location");
        previousLocation = lastLocation;
        lastLocation = location;
        if (previousLocation !== "none")
            enterPhase("move out");
        else if (location !== "none")
            enterPhase("teleport");
    }

    width: parent.width * 0.8
    x: (parent.width - width) / 2
    y: parent.height
    height: captionText.paintedHeight + 20

    Behavior on height {
        enabled: panel.animateHeight
        NumberAnimation { id: heightAnimation; duration: 450 }
    }

    NumberAnimation {
        id: slide
        target: panel
        property: "y"
        duration: panel.slideMs
        onFinished: panel.slideFinished()
    }

    BorderImage {
        anchors.fill: parent
        source: "img/box-background.png"
        border { left: 10; top: 10; right: 10; bottom: 10 }
        horizontalTileMode: BorderImage.Repeat
        verticalTileMode: BorderImage.Repeat
        smooth: !panel.animating
    }

    Text {
        id: captionText
        anchors.fill: parent
        anchors.margins: 10
        text: panel.text
        font.pixelSize: 27
        font.family: Qt.application.font.family
        color: "#262626"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: panel.location === "top" ? Text.AlignTop : Text.AlignBottom
        wrapMode: Text.WordWrap
        smooth: !panel.animating
    }
}
