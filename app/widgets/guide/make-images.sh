#!/bin/sh
# Draws the guide's images (pointer, caption frame, arrows, dialog buttons) with
# ImageMagick. Run from anywhere; the PNG files are kept in the source tree.
set -e
cd "$(dirname "$0")"
engine=WhatsThisGuide/img
own=TavixGuide/img

# The pointer: a fingertip mark centred on the touch point.
convert -size 104x116 xc:none \
    -fill '#2f6fb055' -stroke '#ffffffdd' -strokewidth 4 -draw 'circle 52,58 52,24' \
    -fill '#ffffffcc' -stroke '#2f6fb0' -strokewidth 3 -draw 'circle 52,58 52,48' \
    "$engine/normal.png"
convert -size 104x116 xc:none \
    -fill '#2f6fb0aa' -stroke '#ffffff' -strokewidth 5 -draw 'circle 52,58 52,30' \
    -fill '#ffffff' -stroke '#1d4f85' -strokewidth 3 -draw 'circle 52,58 52,44' \
    "$engine/pressed.png"

# The frame of captions and labels.
convert -size 235x321 xc:none \
    -fill '#f7f5ee' -stroke '#8c8a84' -strokewidth 2 -draw 'roundrectangle 1,1 233,319 4,4' \
    "$engine/box-background.png"

# Arrows that point from a label towards the pointer.
convert -size 14x7 xc:none -fill '#f7f5ee' -stroke '#8c8a84' -draw 'polygon 0,6 7,0 13,6' "$engine/arrow_top.png"
convert -size 14x7 xc:none -fill '#f7f5ee' -stroke '#8c8a84' -draw 'polygon 0,0 7,6 13,0' "$engine/arrow_bottom.png"
convert -size 7x14 xc:none -fill '#f7f5ee' -stroke '#8c8a84' -draw 'polygon 6,0 0,7 6,13' "$engine/arrow_left.png"
convert -size 7x14 xc:none -fill '#f7f5ee' -stroke '#8c8a84' -draw 'polygon 0,0 6,7 0,13' "$engine/arrow_right.png"
convert -size 30x16 xc:none "$engine/arrow_.png"

# The dialog's buttons.
button() {
    convert -size 217x110 gradient:"$2"-"$3" \
        \( -size 217x110 xc:none -fill white -draw 'roundrectangle 2,2 214,107 18,18' \) \
        -alpha set -compose DstIn -composite \
        -fill none -stroke "$4" -strokewidth 3 -draw 'roundrectangle 2,2 214,107 18,18' \
        "$own/$1"
}
button button_bg_normal.png '#4a8ad0' '#2a5f9c' '#1d4f85'
button button_bg_close_normal.png '#6b6b6b' '#3f3f3f' '#2c2c2c'
button button_bg_pressed.png '#1d4f85' '#2f6fb0' '#143a63'
