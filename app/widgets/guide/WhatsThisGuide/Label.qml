import QtQuick 2.15

// The floating label that names the gesture, with an arrow towards the pointer.
Item {
    id: label

    property alias text: labelText.text
    // "", "top", "bottom", "left" or "right".
    property string arrow: ""

    opacity: 0.0
    width: labelText.implicitWidth + 40
    height: labelText.implicitHeight + 15

    Behavior on width { NumberAnimation { duration: 250 } }
    Behavior on height { NumberAnimation { duration: 250 } }

    BorderImage {
        anchors.fill: parent
        source: "img/box-background.png"
        border { left: 5; top: 5; right: 5; bottom: 5 }
        horizontalTileMode: BorderImage.Repeat
        verticalTileMode: BorderImage.Repeat
        smooth: label.smooth
    }

    Text {
        id: labelText
        anchors.centerIn: parent
        width: Math.max(0, label.width - 40)
        horizontalAlignment: Text.AlignHCenter
        font.italic: true
        font.pixelSize: 40
        font.family: Qt.application.font.family
        color: "#262626"
        clip: true
        smooth: label.smooth
    }

    Image {
        id: arrowImage
        source: "img/arrow_" + label.arrow + ".png"
        smooth: label.smooth
        x: label.arrow === "left" ? -width
           : label.arrow === "right" ? label.width
           : (label.width - width) / 2
        y: label.arrow === "top" ? -height
           : label.arrow === "bottom" ? label.height
           : (label.height - height) / 2
        opacity: label.arrow === "" ? 0.0 : 1.0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
}
