import QtQuick 2.15

// A large button of the end-of-guide dialog.
Item {
    id: button

    property alias text: buttonText.text
    property string background: "img/button_bg_normal.png"

    signal clicked()

    width: 200
    height: 140

    Image {
        anchors.fill: parent
        source: mouseArea.pressed ? "img/button_bg_pressed.png" : button.background
        fillMode: Image.Stretch
        smooth: true
    }

    Text {
        id: buttonText
        anchors.centerIn: parent
        width: parent.width - 20
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 27
        font.family: Qt.application.font.family
        color: "#ffffff"
        style: Text.Raised
        styleColor: "#40000000"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
