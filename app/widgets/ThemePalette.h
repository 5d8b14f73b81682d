#ifndef TAVIX_THEMEPALETTE_H
#define TAVIX_THEMEPALETTE_H

#include <QColor>
#include <QPalette>
#include <QString>

// The colours of the dark theme for every widget that takes them from the palette:
// light words on dark ground, the accent for selections, muted words when disabled.
class ThemePalette
{
public:
    // Words on the dark ground: labels, list entries, button captions.
    static QColor textColor();
    // Words of disabled widgets, still readable on the dark ground.
    static QColor disabledTextColor();
    // The ground of windows and of lists.
    static QColor windowColor();
    static QColor baseColor();

    static QPalette palette();
    // The few rules the palette cannot express: scroll bars and tool tips.
    static QString styleSheet();

    // Both as the application's. Safe to call again.
    static void install();
};

#endif
