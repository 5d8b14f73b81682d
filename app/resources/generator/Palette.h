/*
 * Holds the shared colours from which the painters build gradients, rims and glyphs. Top and
 * bottom names are used as the two ends of a vertical gradient, and a fourth number is the alpha,
 * from 0 to 255.
 */
#ifndef TAVIX_PALETTE_H
#define TAVIX_PALETTE_H

#include <QColor>

// The palette of the whole theme.
namespace Palette {
const QColor inkDeep(11, 15, 20);
const QColor inkTop(28, 37, 50);
const QColor faceTop(60, 71, 87);
const QColor faceBottom(36, 44, 56);
const QColor disabledTop(44, 50, 59);
const QColor disabledBottom(33, 38, 45);
const QColor panelTop(42, 51, 64, 238);
const QColor panelBottom(25, 31, 40, 238);
const QColor wellTop(10, 13, 18, 225);
const QColor wellBottom(20, 25, 32, 225);
const QColor outline(0, 0, 0, 150);
const QColor highlight(255, 255, 255, 44);
// ThemePainter compares tints with this value to mean "no colour of its own", so no other tint
// should be given the same numbers.
const QColor light(238, 242, 247);
const QColor muted(125, 138, 156);
const QColor accent(255, 168, 0);
const QColor accentDeep(231, 109, 0);
const QColor accentLight(255, 196, 74);
const QColor green(62, 207, 122);
const QColor red(255, 90, 95);
const QColor blue(74, 168, 255);
const QColor violet(169, 139, 255);
const QColor pressedInk(42, 22, 0);
// Steel faces for surfaces with dark words.
const QColor steelTop(234, 238, 244);
const QColor steelBottom(176, 186, 200);
const QColor steelOutline(18, 24, 32, 190);
const QColor steelRim(255, 255, 255, 200);
const QColor steelPanelTop(230, 235, 241, 246);
const QColor steelPanelBottom(196, 204, 215, 246);
const QColor accentInk(196, 88, 0); // the accent where it sits on steel
} // namespace Palette

#endif
