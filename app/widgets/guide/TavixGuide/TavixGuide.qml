import QtQuick 2.15
import WhatsThisGuide 0.1

// The root of every help page: the engine plus the help overlay's contract (onShown,
// restart, stop, targetWidget, requestHide, dialogOpened, dialogClosed), the fades and
// the end-of-guide dialog.
WhatsThisGuide {
    id: tavixGuide

    signal requestHide()
    signal dialogOpened()
    signal dialogClosed(bool result)

    // Fades the page in.
    function onShown() {
        fadeOut.stop();
        fadeIn.restart();
    }

    width: 800
    height: 425

    // The screen's named widgets (their shown part, by object name), set by the help
    // overlay before the guide starts.
    property var targetRects: ({})

    // A point inside the named widget's shown part, at the fractions fx, fy of its size;
    // the fallback when the screen has no such widget.
    function pointIn(name, fx, fy, fallbackX, fallbackY) {
        var r = targetRects[name];
        if (!r)
            return Qt.point(fallbackX, fallbackY);
        return Qt.point(Math.round(r.x + r.width * fx), Math.round(r.y + r.height * fy));
    }

    onFinished: dialogOpened()
    onDialogOpened: dialogLayer.opacity = 1.0
    onDialogClosed: dialogLayer.opacity = 0.0

    // The guide comes in three frames (1/20 s) into its entry: the fade in, from 0.0 to 0.9
    // over a second, and the caption's first slide show at once where they stand then,
    // the first opacity that shows on the screen.
    entryLeadMs: 50

    property NumberAnimation fadeIn: NumberAnimation {
        target: tavixGuide
        property: "opacity"
        from: 0.9 * tavixGuide.entryLeadMs / 1000
        to: 0.9
        duration: 1000 - tavixGuide.entryLeadMs
    }

    property SequentialAnimation fadeOut: SequentialAnimation {
        NumberAnimation { target: tavixGuide; property: "opacity"; from: 0.9; to: 0.0; duration: 300 }
        ScriptAction { script: tavixGuide.requestHide() }
    }

    property Item dialogLayer: Rectangle {
        parent: tavixGuide
        anchors.fill: parent
        z: 10
        color: "#80000000"
        opacity: 0.0
        visible: opacity > 0.0

        Behavior on opacity { NumberAnimation { duration: 400 } }

        // Takes every click while the dialog shows.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            anchors.centerIn: parent
            spacing: 10

            Button {
                text: "Close"
                background: "img/button_bg_close_normal.png"
                onClicked: {
                    tavixGuide.dialogClosed(true);
                    tavixGuide.fadeOut.start();
                }
            }
            Button {
                text: "Watch again"
                onClicked: {
                    tavixGuide.dialogClosed(false);
                    tavixGuide.start();
                }
            }
        }
    }
}
