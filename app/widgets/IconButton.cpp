/*
 * Works out an icon's scaled copy and place ahead of painting, then paints the button from those
 * cached results. setIcon and resizeEvent both go through placeIcon, which hands over to
 * fitIconToFace when the icon would leave the room above the caption. The placement depends on the
 * text, font and offsets of that moment, so set these before the icon: changing them later does
 * not move it until the next setIcon or resize. Backgrounds left null are filled from the theme on
 * show and resize.
 */
#include "IconButton.h"

#include "ThemeEngine.h"

#include <QPainter>

#include <cmath>

struct IconButtonPrivate {
    QPixmap pressedPixmap;
    QPixmap normalPixmap;
    QPixmap icon;
    // Derived from icon by placeIcon or fitIconToFace, together with iconRect; the two are valid
    // as a pair.
    QPixmap scaledIcon;
    QRect iconRect;
    bool normalBackgroundVisible = true;
    bool pressedBackgroundVisible = true;
    QColor textColor = Qt::black;
    qint16 iconOffsetX = 0;
    qint16 iconOffsetY = 0;
};

IconButton::IconButton(QWidget* parent)
    : QPushButton(parent)
    , d(std::make_unique<IconButtonPrivate>())
{
    setFlat(true);
}

// Defined here because the unique_ptr can delete IconButtonPrivate where its type is complete,
// which the header's forward declaration is not.
IconButton::~IconButton() = default;

void IconButton::setIcon(const QPixmap& icon)
{
    d->icon = icon;
    placeIcon();
    repaint();
}

QPixmap IconButton::icon() const { return d->icon; }
QRect IconButton::iconRect() const { return d->iconRect; }

void IconButton::setIconOffset(int dx, int dy)
{
    d->iconOffsetX = qint16(dx);
    d->iconOffsetY = qint16(dy);
}

void IconButton::setTextColor(const QColor& colour) { d->textColor = colour; }
void IconButton::setNormalBackgroundVisible(bool visible) { d->normalBackgroundVisible = visible; }
void IconButton::setPressedBackgroundVisible(bool visible) { d->pressedBackgroundVisible = visible; }
void IconButton::setNormalPixmap(const QPixmap& pixmap) { d->normalPixmap = pixmap; }
void IconButton::setPressedPixmap(const QPixmap& pixmap) { d->pressedPixmap = pixmap; }

// Centres the icon, 30 pixels higher when there is a caption. With a 100x100 button, a caption
// font 20 high and a 40x40 icon, the icon takes y 0 to 40 and the caption starts at 100 - 20 - 10
// = 70, so it stays. A 60x60 icon would start at y -10 and goes to fitIconToFace.
void IconButton::placeIcon()
{
    if (d->icon.isNull()) {
        d->scaledIcon = QPixmap();
        d->iconRect = QRect();
        return;
    }
    const int w = width();
    const int h = height();
    const int lift = text().isEmpty() ? 0 : 30;
    if ((d->icon.width() > w || d->icon.height() > h) && w > 0 && h > 0)
        d->scaledIcon = d->icon.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else
        d->scaledIcon = d->icon;
    const int sw = d->scaledIcon.width();
    const int sh = d->scaledIcon.height();
    d->iconRect = QRect(w / 2 + d->iconOffsetX - sw / 2, d->iconOffsetY + h / 2 - lift - sh / 2, sw, sh);
    const int captionTop = text().isEmpty() ? h : h - fontMetrics().height() - h / 10;
    const QRect room(0, 0, w, captionTop);
    // The offset is left out of the test, so that an icon shifted by its offset is not shrunk for
    // it.
    const QRect unshifted = d->iconRect.translated(-d->iconOffsetX, -d->iconOffsetY);
    if (w > 0 && captionTop > 0 && !room.contains(unshifted))
        fitIconToFace(captionTop);
}

// An icon too big for the room the caption leaves is scaled down into the button's round
// face (the ellipse the button's rectangle bounds), above the caption, and centred.
void IconButton::fitIconToFace(int captionTop)
{
    const double a = width() / 2.0;
    const double b = height() / 2.0;
    const QSizeF icon = d->icon.size();
    auto inFace = [a, b](double x, double y) {
        return (x - a) * (x - a) / (a * a) + (y - b) * (y - b) / (b * b) <= 1.0;
    };
    auto rectFor = [&](double scale) {
        const double iw = icon.width() * scale;
        const double ih = icon.height() * scale;
        // Centred on the button while the caption allows it, else resting on the caption's top
        // edge.
        const double cy = qMin(b, captionTop - ih / 2);
        return QRectF(a - iw / 2, cy - ih / 2, iw, ih);
    };
    // Testing the corners is enough, as an ellipse is convex. In a 100x100 button with captionTop
    // 70, a square of side 60 spans (20, 10) to (80, 70); its upper corners give (30² + 40²) / 50²
    // = 1, just on the face.
    auto fits = [&](double scale) {
        const QRectF r = rectFor(scale);
        return r.top() >= 0 && r.bottom() <= captionTop && inFace(r.left(), r.top()) && inFace(r.right(), r.top())
               && inFace(r.left(), r.bottom()) && inFace(r.right(), r.bottom());
    };
    // Bisects for the largest scale that fits: low is zero or a scale that passed, so the result
    // is taken from low, not from mid or high.
    double low = 0.0;
    double high = qMin(width() / icon.width(), height() / icon.height());
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    const QRectF face = rectFor(low);
    // The position is rounded up and the size down by one more, so the right and bottom edges stay
    // inside. Left 20.4 and width 59.2 end at 79.6; placed at 21 with width 58 the icon ends at
    // 79. The 1x1 floor keeps a tiny result from becoming an empty pixmap.
    const QSize size = QSize(int(face.width()) - 1, int(face.height()) - 1).expandedTo(QSize(1, 1));
    d->scaledIcon = d->icon.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QRect placed(QPoint(int(std::ceil(face.left())), int(std::ceil(face.top()))), d->scaledIcon.size());
    d->iconRect = placed.translated(d->iconOffsetX, d->iconOffsetY);
}

void IconButton::loadDefaultBackgrounds()
{
    auto load = [this](QPixmap& target, const char* name) {
        // A background already there is kept, whether set by the caller or loaded before;
        // paintEvent stretches it to later sizes.
        if (!target.isNull())
            return;
        const QPixmap themed = ThemeEngine::instance()->pixmap(QLatin1String(name));
        if (!themed.isNull() && !size().isEmpty())
            target = themed.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    load(d->pressedPixmap, "RecorderButtonPressed");
    load(d->normalPixmap, "RecorderButtonNormal");
}

void IconButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!d->icon.isNull())
        placeIcon();
    loadDefaultBackgrounds();
}

void IconButton::showEvent(QShowEvent* event)
{
    loadDefaultBackgrounds();
    QWidget::showEvent(event);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& background = isDown() ? d->pressedPixmap : d->normalPixmap;
    const bool visible = isDown() ? d->pressedBackgroundVisible : d->normalBackgroundVisible;
    if (visible && !background.isNull())
        p.drawPixmap(rect(), background);
    if (!d->scaledIcon.isNull())
        p.drawPixmap(d->iconRect, d->scaledIcon);
    const QString caption = text();
    if (!caption.isEmpty()) {
        p.setFont(font());
        p.setPen(d->textColor);
        const int w = width();
        const int h = height();
        const int th = p.fontMetrics().height();
        const int tw = p.fontMetrics().horizontalAdvance(caption);
        // This top edge must match captionTop in placeIcon, or the icon is fitted to the wrong
        // room.
        p.drawText(QRect(w / 2 - tw / 2, h - th - h / 10, tw, th), 0, caption);
    }
}
