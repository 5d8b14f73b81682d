/*
 * Holds the dark theme's colours and applies them to the whole application in two ways. The
 * palette covers widgets that draw with colour roles, and a short style sheet covers what roles do
 * not reach. Both are built from constants, so every call gives the same result and install() can
 * compare before it sets.
 */
#include "ThemePalette.h"

#include <QApplication>

namespace {

const QColor Text(235, 238, 242);
const QColor DisabledText(140, 151, 167);
const QColor Window(11, 15, 20);
const QColor Base(22, 28, 36);
const QColor AlternateBase(30, 37, 47);
const QColor Button(36, 44, 56);
const QColor Highlight(255, 168, 0);
const QColor HighlightedText(42, 22, 0);
const QColor Link(74, 168, 255);

// The numbers here repeat constants from above: 235, 238, 242 is Text, 30, 37, 47 is AlternateBase
// and 140, 151, 167 is DisabledText. Change them together.
const char* const StyleSheet =
    "QScrollBar:vertical {background: transparent; width: 10px; margin: 0; }"
    "QScrollBar:horizontal {background: transparent; height: 10px; margin: 0; }"
    "QScrollBar::handle {background: rgba(235, 238, 242, 90); border-radius: 5px; min-height: 40px; min-width: 40px; }"
    "QScrollBar::add-line, QScrollBar::sub-line {width: 0; height: 0; }"
    "QScrollBar::add-page, QScrollBar::sub-page {background: none; }"
    "QToolTip {color: rgb(235, 238, 242); background: rgb(30, 37, 47); border: 1px solid rgb(140, 151, 167); }"
    // A desktop's platform theme would put its small stock icons beside Yes, No and OK.
    "QDialogButtonBox {dialogbuttonbox-buttons-have-icons: 0; }";

} // namespace

QColor ThemePalette::textColor()
{
    return Text;
}

QColor ThemePalette::disabledTextColor()
{
    return DisabledText;
}

QColor ThemePalette::windowColor()
{
    return Window;
}

QColor ThemePalette::baseColor()
{
    return Base;
}

QPalette ThemePalette::palette()
{
    // The constructor derives the roles that the loop does not set, such as the light and dark
    // edges of frames, from the button and window colours.
    QPalette palette(Button, Window);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor words = disabled ? DisabledText : Text;
        palette.setColor(group, QPalette::WindowText, words);
        palette.setColor(group, QPalette::Text, words);
        palette.setColor(group, QPalette::ButtonText, words);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, DisabledText);
        palette.setColor(group, QPalette::Window, Window);
        palette.setColor(group, QPalette::Base, Base);
        palette.setColor(group, QPalette::AlternateBase, AlternateBase);
        palette.setColor(group, QPalette::Button, Button);
        palette.setColor(group, QPalette::ToolTipBase, AlternateBase);
        palette.setColor(group, QPalette::ToolTipText, Text);
        // A selection in a disabled widget loses the accent and takes the button colour with muted
        // words, so it does not look active. The dark HighlightedText is meant for the bright
        // accent and would hardly show on that ground.
        palette.setColor(group, QPalette::Highlight, disabled ? Button : Highlight);
        palette.setColor(group, QPalette::HighlightedText, disabled ? DisabledText : HighlightedText);
        palette.setColor(group, QPalette::Link, Link);
        palette.setColor(group, QPalette::LinkVisited, Link);
    }
    return palette;
}

QString ThemePalette::styleSheet()
{
    return QString::fromLatin1(StyleSheet);
}

void ThemePalette::install()
{
    QApplication::setPalette(palette());
    // Setting an application style sheet makes Qt restyle the existing widgets, so an unchanged
    // sheet is not set again.
    if (qApp->styleSheet() != styleSheet())
        qApp->setStyleSheet(styleSheet());
}
