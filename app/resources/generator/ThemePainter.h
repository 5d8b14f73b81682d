#ifndef TAVIX_THEMEPAINTER_H
#define TAVIX_THEMEPAINTER_H

#include "ThemeCatalog.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// Paints the images of the default theme from their catalog rows. One palette and one
// set of shapes run through every look, so the whole theme changes with one edit here.
class ThemePainter
{
public:
    // iconFamily: the family of the loaded icon font; textFamily: the family for words.
    ThemePainter(const QString& iconFamily, const QString& textFamily);

    QImage paint(const ThemeCatalog::ImageSpec& spec) const;

    // Whether the icon font holds a glyph for the code point.
    bool hasGlyph(unsigned short codePoint) const;

private:
    QColor tintColor(ThemeCatalog::Tint tint) const;

    void paintBackdrop(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintSplash(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintPanel(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintTile(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintButton(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintWideButton(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintRound(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintComboSlice(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintListRow(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintStatusStrip(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintLine(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintCalendar(QPainter& p, const ThemeCatalog::ImageSpec& s) const;
    void paintSmallShape(QPainter& p, const ThemeCatalog::ImageSpec& s) const;

    // Shared shapes.
    void drawDropShadow(QPainter& p, const QRectF& r, qreal radius, int strength) const;
    // light: a steel face for surfaces that carry dark words (pressed stays orange).
    void drawFace(QPainter& p, const QRectF& r, qreal radius, ThemeCatalog::State state,
                  const QColor& tint, bool light = false) const;
    void drawRoundFace(QPainter& p, const QRectF& r, ThemeCatalog::State state,
                       const QColor& tint) const;
    void drawGlyph(QPainter& p, const QRectF& r, unsigned short codePoint, int pixelSize,
                   const QColor& colour, bool shadow = true) const;
    QColor glyphColour(ThemeCatalog::State state, const QColor& tint, bool light = false) const;
    QImage comboField(ThemeCatalog::State state, bool withArrow) const;
    void addGrain(QImage& image, int amount) const;

    QString m_iconFamily;
    QString m_textFamily;
};

#endif
