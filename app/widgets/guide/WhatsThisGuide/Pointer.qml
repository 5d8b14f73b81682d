import QtQuick 2.15

// The finger: its x and y name its centre; pressed cross-fades to the pressed image.
Item {
    id: pointer

    property real pressed: 0.0

    width: normalImage.width
    height: normalImage.height
    transform: Translate { x: -pointer.width / 2; y: -pointer.height / 2 }

    Image {
        id: normalImage
        source: "img/normal.png"
        opacity: 1.0 - pointer.pressed
        smooth: pointer.smooth
    }
    Image {
        source: "img/pressed.png"
        opacity: pointer.pressed
        smooth: pointer.smooth
    }
}
