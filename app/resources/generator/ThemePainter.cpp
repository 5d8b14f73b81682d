/*
 * Renders one theme image from an ImageSpec. paint creates the canvas, sends the spec's look to
 * one of the paint functions, and then applies grain or mirroring to the finished pixels. Those
 * functions share a few building blocks: drawDropShadow lies under faces and panels, drawFace and
 * drawRoundFace turn a State into gradients, rims and rings, and glyphColour picks an icon colour
 * to suit the face that drawGlyph draws on. The object holds just two font family names, so the
 * painting methods are const and the images can be made in any order.
 */
#include "ThemePainter.h"

#include "Palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRawFont>

#include <algorithm>
#include <cmath>

using namespace ThemeCatalog;

namespace {

// The extra field is read according to the look: here as a bit mask, in paintRound, the calendar
// grid and the scroll tab as the value 1, and in paintStatusStrip as strip flags. Call this for
// looks that have a light variant.
bool lightFace(const ThemeCatalog::ImageSpec& s)
{
    return s.extra & ThemeCatalog::LightFace;
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// CheckedPressed counts as down too, so a checked button under the finger gets the pressed colours
// and not its checked ones.
bool isDown(State s)
{
    return s == State::Pressed || s == State::CheckedPressed;
}

QPainterPath roundedRect(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

ThemePainter::ThemePainter(const QString& iconFamily, const QString& textFamily)
    : m_iconFamily(iconFamily)
    , m_textFamily(textFamily)
{
}

// Qt quietly substitutes another font when a family is missing, and that font might have the
// character. Comparing the resolved family name with the requested one rejects such a match. The
// argument is 16 bits wide, so code points above 0xFFFF cannot be asked for.
bool ThemePainter::hasGlyph(unsigned short codePoint) const
{
    QFont font(m_iconFamily);
    font.setPixelSize(48);
    QRawFont raw = QRawFont::fromFont(font);
    return raw.isValid() && raw.supportsCharacter(QChar(codePoint))
        && raw.familyName() == m_iconFamily;
}

// Tint::Light doubles as the neutral tint: drawRoundFace and glyphColour compare the result with
// Palette::light to tell plain buttons from coloured ones.
QColor ThemePainter::tintColor(Tint tint) const
{
    switch (tint) {
    case Tint::Light: return Palette::light;
    case Tint::Accent: return Palette::accent;
    case Tint::Green: return Palette::green;
    case Tint::Red: return Palette::red;
    case Tint::Blue: return Palette::blue;
    case Tint::Violet: return Palette::violet;
    case Tint::Muted: return Palette::muted;
    case Tint::Dark: return Palette::inkDeep;
    }
    // Reached for a value outside the cases above, which then counts as neutral.
    return Palette::light;
}

QImage ThemePainter::paint(const ImageSpec& s) const
{
    // Opaque images get a format without alpha and a dark base. The others start fully
    // transparent, so whatever a look leaves unpainted lets the background through.
    const bool opaque = isOpaque(s);
    QImage image(s.width, s.height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Palette::inkDeep : QColor(Qt::transparent));
    {
        // The painter lives in its own scope so that it has finished with the image before
        // addGrain writes to the pixels or mirrored replaces the image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        switch (s.look) {
        case Look::Backdrop: paintBackdrop(p, s); break;
        case Look::Splash: paintSplash(p, s); break;
        case Look::Panel: paintPanel(p, s); break;
        case Look::Tile: paintTile(p, s); break;
        case Look::Button: paintButton(p, s); break;
        case Look::WideButton: paintWideButton(p, s); break;
        case Look::Round: paintRound(p, s); break;
        // These four are cut from the same drawn field, so a change in comboField shows in all of
        // them.
        case Look::ComboBegin:
        case Look::ComboMid:
        case Look::ComboEnd:
        case Look::TextboxEnd: paintComboSlice(p, s); break;
        case Look::ListRow: paintListRow(p, s); break;
        case Look::StatusStrip: paintStatusStrip(p, s); break;
        case Look::Shade:
        case Look::HLine:
        case Look::VLine:
        case Look::Dotted: paintLine(p, s); break;
        case Look::CalendarGrid:
        case Look::MonthCell:
        case Look::Dot: paintCalendar(p, s); break;
        case Look::Glyph:
        case Look::Bullet:
        case Look::Marker:
        case Look::Knob:
        case Look::ScrollTab:
        case Look::ColorRing: paintSmallShape(p, s); break;
        }
    }
    // Grain comes after painting because it alters finished pixels. It also makes them opaque, so
    // it must not be used on images that need transparency.
    if (s.format == Format::Jpeg)
        addGrain(image, 3);
    // A round button with extra set to 1 is flipped left to right as a whole, so a glyph pointing
    // right ends up pointing left. Shading that runs from top to bottom is not affected.
    if (s.look == Look::Round && s.extra == 1)
        image = image.mirrored(true, false);
    return image;
}

// ---------------------------------------------------------------- shared shapes

void ThemePainter::drawDropShadow(QPainter& p, const QRectF& r, qreal radius, int strength) const
{
    p.save();
    p.setPen(Qt::NoPen);
    // Three stacked shapes imitate a blur, the widest and faintest first. With strength 130 the
    // alphas are 32, 43 and 65, and they add up towards the face. The widest reaches 2.7 + 1.5 =
    // 4.2 pixels below the rectangle but 1.2 above it, which is why callers leave more margin at
    // the bottom.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, strength / (i + 1)));
        const qreal grow = i * 0.9;
        p.drawPath(roundedRect(r.adjusted(-grow, -grow + 1.5, grow, grow + 1.5), radius + grow));
    }
    p.restore();
}

// Builds the face in layers: shadow, fill, sunken edge or lit rim, outline, and last the ring and
// glow for checked or active states. The tint colours just the ring and glow, not the fill.
// Callers draw their glyph afterwards, on top.
void ThemePainter::drawFace(QPainter& p, const QRectF& r, qreal radius, State state,
                            const QColor& tint, bool light) const
{
    // A pressed face drops the light variant, so dark and light buttons look the same while held
    // down.
    light = light && !isDown(state);
    drawDropShadow(p, r, radius, state == State::Disabled ? 60 : 130);
    const QPainterPath face = roundedRect(r, radius);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    switch (state) {
    case State::Pressed:
    case State::CheckedPressed:
        fill.setColorAt(0, Palette::accentLight);
        fill.setColorAt(0.5, Palette::accent);
        fill.setColorAt(1, Palette::accentDeep);
        break;
    case State::Disabled:
    case State::Inactive:
        fill.setColorAt(0, Palette::disabledTop);
        fill.setColorAt(1, Palette::disabledBottom);
        break;
    // Checked and Active land here as well: they keep the ordinary raised fill and are told apart
    // by the ring drawn further down.
    default:
        fill.setColorAt(0, Palette::faceTop);
        fill.setColorAt(1, Palette::faceBottom);
        break;
    }
    // The steel gradient replaces whatever the state chose, so a disabled or inactive light face
    // has the same fill as an enabled one.
    if (light) {
        fill = QLinearGradient(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, Palette::steelTop);
        fill.setColorAt(0.55, Palette::steelTop.darker(108));
        fill.setColorAt(1, Palette::steelBottom);
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(face);

    // Pressed faces sink: a shadow along the top edge inside the face.
    if (isDown(state)) {
        p.setClipPath(face);
        // The shadow is a third of the face deep but at most 14 pixels: 10 on a face 30 high, 14
        // on one 60 high. Below that the gradient stays at its last, transparent stop.
        QLinearGradient inner(r.topLeft(), r.topLeft() + QPointF(0, std::min<qreal>(14, r.height() / 3)));
        inner.setColorAt(0, QColor(90, 40, 0, 120));
        inner.setColorAt(1, QColor(90, 40, 0, 0));
        p.fillRect(r, inner);
        // Clipping ends here so that the outline drawn next keeps the half of its stroke that lies
        // outside the face.
        p.setClipping(false);
    } else {
        // Raised faces catch the light on their upper rim.
        QLinearGradient rim(r.topLeft(), r.bottomLeft());
        rim.setColorAt(0, light ? Palette::steelRim : Palette::highlight);
        rim.setColorAt(0.35, QColor(255, 255, 255, 0));
        p.setPen(QPen(QBrush(rim), 1.2));
        p.setBrush(Qt::NoBrush);
        // The radius shrinks by the same 0.8 as the rectangle, which keeps the rim parallel to the
        // face in the corners.
        p.drawPath(roundedRect(r.adjusted(0.8, 0.8, -0.8, -0.8), radius - 0.8));
    }
    p.setPen(QPen(light ? Palette::steelOutline : Palette::outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(face);

    if (state == State::Checked || state == State::CheckedPressed || state == State::Active) {
        // The ring must stand out from its fill: light on the pressed accent fill, the darker
        // accent ink on steel, and the tint on a dark face.
        const QColor ring = state == State::CheckedPressed ? Palette::light : light ? Palette::accentInk : tint;
        p.setPen(QPen(ring, 2.5));
        // The floor of 2 keeps the inner radius from reaching zero or below on faces with small
        // corners.
        p.drawPath(roundedRect(r.adjusted(2, 2, -2, -2), std::max<qreal>(radius - 2, 2)));
        if (state != State::CheckedPressed) {
            // This clip stays in force until the restore below, so anything added after the glow
            // would be clipped as well.
            p.setClipPath(face);
            QRadialGradient glow(r.center(), std::max(r.width(), r.height()) * 0.7);
            glow.setColorAt(0, withAlpha(tint, 60));
            glow.setColorAt(1, withAlpha(tint, 0));
            p.fillRect(r, glow);
        }
    }
    p.restore();
}

// Expects a square rectangle, because the shadow's corner radius is taken from the width alone.
// Unlike drawFace, it lets the tint colour the pressed fill.
void ThemePainter::drawRoundFace(QPainter& p, const QRectF& r, State state, const QColor& tint) const
{
    const qreal radius = r.width() / 2;
    drawDropShadow(p, r, radius, 140);
    const bool coloured = tint != Palette::light;
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (isDown(state)) {
        // A coloured button lights up in its own colour when pressed, while a neutral one borrows
        // the accent.
        const QColor base = coloured ? tint : Palette::accent;
        fill.setColorAt(0, base.lighter(125));
        fill.setColorAt(1, base.darker(135));
    } else if (state == State::Inactive || state == State::Disabled) {
        fill.setColorAt(0, Palette::disabledTop);
        fill.setColorAt(1, Palette::disabledBottom);
    } else {
        fill.setColorAt(0, Palette::faceTop);
        fill.setColorAt(1, Palette::faceBottom);
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(r);
    if (!isDown(state)) {
        QLinearGradient rim(r.topLeft(), r.bottomLeft());
        rim.setColorAt(0, Palette::highlight);
        rim.setColorAt(0.4, QColor(255, 255, 255, 0));
        p.setPen(QPen(QBrush(rim), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
    p.setPen(QPen(Palette::outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    // A coloured ring tells the button's meaning at a glance.
    if (coloured && !isDown(state)) {
        // The ring is at least 2.5 pixels wide and grows with the button: 2.5 at a diameter of 80,
        // 5 at 200. The inset of 1.5 widths puts its centre line there, so one ring width of face
        // stays visible outside it.
        const qreal width = std::max<qreal>(2.5, r.width() / 40);
        p.setPen(QPen(withAlpha(tint, state == State::Inactive ? 110 : 230), width));
        p.drawEllipse(r.adjusted(width * 1.5, width * 1.5, -width * 1.5, -width * 1.5));
    }
    // The glow is painted after the ring and fades to nothing at the edge, so it brightens the
    // middle most.
    if (state == State::Active) {
        QRadialGradient glow(r.center(), r.width() / 2);
        glow.setColorAt(0, withAlpha(tint, 70));
        glow.setColorAt(1, withAlpha(tint, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(r);
    }
    p.restore();
}

void ThemePainter::drawGlyph(QPainter& p, const QRectF& r, unsigned short codePoint, int pixelSize,
                             const QColor& colour, bool shadow) const
{
    // Zero means no icon. Callers such as paintTile and paintRound pass the spec's glyph unchecked
    // and rely on this return.
    if (codePoint == 0)
        return;
    QFont font(m_iconFamily);
    font.setPixelSize(pixelSize);
    p.save();
    p.setFont(font);
    const QString text = QString(QChar(codePoint));
    if (shadow) {
        p.setPen(QColor(0, 0, 0, 110));
        // The shadow copy is drawn first and sits lower by a 28th of the glyph size, at least one
        // pixel: 1 for a 48-pixel glyph, 3 for 84.
        p.drawText(r.translated(0, std::max(1, pixelSize / 28)), Qt::AlignCenter, text);
    }
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

// The order of the tests sets the priority. Pressed wins over everything, and a light face comes
// before Disabled and Inactive, so on steel those two get the same glyph colour as an enabled
// button.
QColor ThemePainter::glyphColour(State state, const QColor& tint, bool light) const
{
    if (isDown(state))
        return Palette::pressedInk;
    // A light glyph would vanish on steel, so the neutral tint turns into dark ink and the other
    // tints are darkened.
    if (light)
        return tint == Palette::light ? Palette::inkTop : tint.darker(135);
    if (state == State::Disabled)
        return withAlpha(Palette::muted, 150);
    if (state == State::Inactive)
        return Palette::muted;
    return tint;
}

// Adds the same small offset to red, green and blue of a pixel, so the grain changes brightness
// and hardly hue. The seed is a constant, so equal input gives equal output on each run.
void ThemePainter::addGrain(QImage& image, int amount) const
{
    // A fixed pattern of fine grain keeps large gradients from banding.
    quint32 seed = 0x2545F491u;
    for (int y = 0; y < image.height(); ++y) {
        // Treating a line as QRgb values requires a 32-bit image format, which both formats chosen
        // in paint are.
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // These shifts form a xorshift generator. It needs a seed other than zero, since zero
            // would stay zero for ever.
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // With an amount of 3 the remainder runs from 0 to 6, so the offset runs from -3 to 3.
            const int d = int(seed % (2 * amount + 1)) - amount;
            const QRgb c = line[x];
            // Clamping stops dark or bright channels from wrapping round, and qRgb sets the alpha
            // to 255.
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
}

// ---------------------------------------------------------------- looks

void ThemePainter::paintBackdrop(QPainter& p, const ImageSpec& s) const
{
    const QRectF r(0, 0, s.width, s.height);
    // These defaults serve Blue and the other tints without a branch below.
    QColor top = Palette::inkTop, bottom = Palette::inkDeep, glowColour = Palette::blue;
    if (s.tint == Tint::Dark) {
        top = QColor(18, 20, 24);
        bottom = QColor(4, 5, 7);
        glowColour = QColor(90, 100, 120);
    } else if (s.tint == Tint::Red) {
        top = QColor(112, 16, 24);
        bottom = QColor(28, 4, 8);
        glowColour = QColor(255, 70, 60);
    } else if (s.tint == Tint::Green) {
        top = QColor(16, 52, 48);
        bottom = QColor(4, 16, 14);
        glowColour = Palette::green;
    } else if (s.tint == Tint::Violet) {
        top = QColor(44, 30, 72);
        bottom = QColor(12, 8, 22);
        glowColour = Palette::violet;
    }
    QLinearGradient base(r.topLeft(), r.bottomLeft());
    base.setColorAt(0, top);
    base.setColorAt(1, bottom);
    p.fillRect(r, base);

    // Two large soft lights give the screen depth.
    const qreal span = std::max(r.width(), r.height());
    // The first light sits near the upper left. The warm one below is centred just past the lower
    // right corner, so just part of its disc falls on the image.
    QRadialGradient glow(QPointF(r.width() * 0.18, r.height() * 0.05), span * 0.75);
    glow.setColorAt(0, withAlpha(glowColour, s.tint == Tint::Dark ? 26 : 60));
    glow.setColorAt(1, withAlpha(glowColour, 0));
    p.fillRect(r, glow);
    QRadialGradient warm(QPointF(r.width() * 0.95, r.height() * 1.05), span * 0.6);
    warm.setColorAt(0, withAlpha(s.tint == Tint::Red ? Palette::accent : Palette::accentDeep,
                                 s.tint == Tint::Dark ? 12 : 34));
    warm.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(r, warm);

    // Faint sweeping arcs.
    if (s.tint != Tint::Dark) {
        p.save();
        p.setBrush(Qt::NoBrush);
        // The circles share a centre beyond the upper right corner. Their radii grow from 0.55 to
        // 1.07 of the longer side while the alpha drops from 9 to 5.
        for (int i = 0; i < 5; ++i) {
            p.setPen(QPen(QColor(255, 255, 255, 9 - i), 1.2));
            const qreal radius = span * (0.55 + 0.13 * i);
            p.drawEllipse(QPointF(r.width() * 1.1, r.height() * -0.2), radius, radius);
        }
        p.restore();
    }
    if (s.tint == Tint::Red) {
        // The square's side depends on the height, so on images higher than about 0.475 of their
        // width it runs past the right edge and is cut there. On 800 by 480 it spans x 496 to 880.
        QRectF bell(r.width() * 0.62, r.height() * 0.12, r.height() * 0.8, r.height() * 0.8);
        drawGlyph(p, bell, Icon::Bell, int(bell.height() * 0.9), QColor(255, 255, 255, 18), false);
    }

    // Vignette.
    QRadialGradient vignette(r.center(), span * 0.72);
    // The middle stays clear up to 0.55 of the radius. Coming last, the vignette also darkens the
    // lights and arcs.
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 120));
    p.fillRect(r, vignette);
}

void ThemePainter::paintSplash(QPainter& p, const ImageSpec& s) const
{
    // The copy forces the blue backdrop, because on a splash the tint has another job: Green asks
    // for the badge at the end.
    ImageSpec backdrop = s;
    backdrop.tint = Tint::Blue;
    paintBackdrop(p, backdrop);

    const qreal cx = s.width / 2.0;
    // The lower left stays free: the about page writes the version there.
    const QRectF mark(cx - 64, s.height * 0.17, 128, 128);
    drawDropShadow(p, mark, 30, 160);
    QLinearGradient fill(mark.topLeft(), mark.bottomRight());
    fill.setColorAt(0, Palette::accentLight);
    fill.setColorAt(1, Palette::accentDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(roundedRect(mark, 30));
    drawGlyph(p, mark, Icon::TaskAlt, 84, Palette::pressedInk, false);

    QFont title(m_textFamily);
    title.setPixelSize(64);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(title);
    // The title and tagline are placed from the mark, so moving the mark moves them along. At a
    // height of 480 the mark ends at 209.6 and the title starts at 233.6.
    const QRectF titleRect(0, mark.bottom() + 24, s.width, 80);
    p.setPen(QColor(0, 0, 0, 120));
    // The dark copy goes first, two pixels lower, to act as a shadow under the light title.
    p.drawText(titleRect.translated(0, 2), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Tavix"));
    p.setPen(Palette::light);
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Tavix"));

    QFont tagline(m_textFamily);
    tagline.setPixelSize(22);
    p.setFont(tagline);
    p.setPen(Palette::muted);
    const QRectF tagRect(0, titleRect.top() + 76, s.width, 30);
    p.drawText(tagRect, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Plan it. Do it. Done."));

    if (s.tint == Tint::Green) {
        QFont badgeFont(m_textFamily);
        badgeFont.setPixelSize(18);
        badgeFont.setBold(true);
        // The badge overlaps the mark's upper right corner, starting 18 pixels inside its right
        // edge and 14 above its top.
        const QRectF badge(mark.right() - 18, mark.top() - 14, 64, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::green);
        p.drawPath(roundedRect(badge, 15));
        p.setFont(badgeFont);
        p.setPen(Palette::inkDeep);
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("LITE"));
    }
}

// The tint picks one of three kinds: Dark gives a sunken well, Light an ordinary panel, and the
// rest a signal panel unless the light-face flag is set. A well ignores that flag.
void ThemePainter::paintPanel(QPainter& p, const ImageSpec& s) const
{
    const QRectF r = QRectF(0, 0, s.width, s.height).adjusted(2, 2, -2, -3);
    // Low panels get smaller corners: an image 30 high leaves a panel of 25 and a radius of about
    // 8.3, where tall ones get 16.
    const qreal radius = std::min<qreal>(16, r.height() / 3);
    const bool well = s.tint == Tint::Dark;
    const bool light = lightFace(s);
    // A panel of a signal colour (one that asks for the user's answer) keeps the dark
    // face that light words need, washed and rimmed with its colour.
    const bool signal = !well && !light && s.tint != Tint::Light;
    // A well is meant to lie below its surroundings, so it casts no shadow.
    if (!well)
        drawDropShadow(p, r, radius, 110);
    const QPainterPath path = roundedRect(r, radius);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, well ? Palette::wellTop : light ? Palette::steelPanelTop : Palette::panelTop);
    fill.setColorAt(1, well ? Palette::wellBottom : light ? Palette::steelPanelBottom : Palette::panelBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    p.save();
    p.setClipPath(path);
    if (well) {
        // A sunken well: shadow at the top, light at the bottom rim.
        QLinearGradient inner(r.topLeft(), r.topLeft() + QPointF(0, 10));
        inner.setColorAt(0, QColor(0, 0, 0, 120));
        inner.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(r, inner);
    } else {
        // A sheen on the upper part of the panel.
        QLinearGradient sheen(r.topLeft(), r.topLeft() + QPointF(0, std::min<qreal>(60, r.height() / 2)));
        sheen.setColorAt(0, QColor(255, 255, 255, 16));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(r, sheen);
    }
    // The wash is painted while the clip is still set, otherwise it would fill the square corners
    // too.
    if (signal)
        p.fillRect(r, withAlpha(tintColor(s.tint), 36));
    p.restore();
    if (signal) {
        p.setPen(QPen(tintColor(s.tint), 2.4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRect(r.adjusted(1.2, 1.2, -1.2, -1.2), radius - 1.2));
        // The coloured rim takes the place of the neutral one below, hence the early return.
        return;
    }
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    // The well reverses the light: dark at the top and bright at the bottom, where a raised panel
    // is brightest at the top.
    rim.setColorAt(0, well ? QColor(0, 0, 0, 160) : QColor(255, 255, 255, light ? 220 : 50));
    rim.setColorAt(1, well ? QColor(255, 255, 255, 36) : QColor(255, 255, 255, light ? 60 : 10));
    p.setPen(QPen(QBrush(rim), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), radius - 0.6));
}

void ThemePainter::paintTile(QPainter& p, const ImageSpec& s) const
{
    const QRectF r = QRectF(0, 0, s.width, s.height).adjusted(3, 3, -3, -5);
    const bool down = isDown(s.state);
    // drawFace drops the light variant on pressed faces itself, but the badge colours below need
    // the same decision.
    const bool light = lightFace(s) && !down;
    drawFace(p, r, 14, s.state, Palette::accent, light);
    const bool portrait = s.width < 200;
    // Icon badge: at the left of a landscape tile, at the top left of a portrait one.
    const qreal badgeSize = portrait ? 38 : 54;
    // A landscape badge starts 8 pixels inside the face, so at x 11 of the image; a portrait one
    // starts 10 inside, at x 13.
    const QPointF centre = portrait ? QPointF(r.left() + 10 + badgeSize / 2, r.top() + 10 + badgeSize / 2)
                                    : QPointF(r.left() + 6 + badgeSize / 2 + 2, r.center().y());
    const QRectF badge(centre.x() - badgeSize / 2, centre.y() - badgeSize / 2, badgeSize, badgeSize);
    QRadialGradient halo(centre, badgeSize / 2);
    halo.setColorAt(0, down ? QColor(255, 255, 255, 90) : withAlpha(Palette::accent, light ? 55 : 70));
    halo.setColorAt(1, down ? QColor(255, 255, 255, 0) : withAlpha(Palette::accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(badge);
    // The glyph is 35 pixels in a landscape badge and 25 in a portrait one. It gets no shadow on a
    // light face.
    drawGlyph(p, badge, s.glyph, int(badgeSize * 0.66),
              down ? Palette::pressedInk : light ? Palette::accentInk : Palette::accent, !light);
    // The right end stays free: the home screen writes the task count there.
}

void ThemePainter::paintButton(QPainter& p, const ImageSpec& s) const
{
    // The margin grows with the button but is never below 2: a shorter side of 44 gives 2, one of
    // 88 gives 4. The bottom gets 1.5 more for the shadow.
    const qreal inset = std::max<qreal>(2, std::min(s.width, s.height) / 22.0);
    const QRectF r = QRectF(0, 0, s.width, s.height).adjusted(inset, inset, -inset, -inset - 1.5);
    const qreal radius = std::min(r.width(), r.height()) * 0.2;
    const QColor tint = tintColor(s.tint);
    // The lower opacity is meant for the face. It is reset before the glyph, which takes its state
    // colour from glyphColour.
    if (s.state == State::Disabled)
        p.setOpacity(0.75);
    drawFace(p, r, radius, s.state, tint, lightFace(s));
    p.setOpacity(1);
    const int size = int(std::min(r.width(), r.height()) * 0.56);
    QRectF glyphRect = r;
    // The icon moves down a pixel with the pressed face; paintWideButton and paintRound do the
    // same.
    if (isDown(s.state))
        glyphRect.translate(0, 1);
    drawGlyph(p, glyphRect, s.glyph, size, glyphColour(s.state, tint, lightFace(s)));
}

void ThemePainter::paintWideButton(QPainter& p, const ImageSpec& s) const
{
    const QRectF r = QRectF(0, 0, s.width, s.height).adjusted(3, 3, -3, -4.5);
    const qreal radius = std::min<qreal>(r.height() * 0.32, 20);
    const QColor tint = tintColor(s.tint);
    State state = s.state;
    if (state == State::Active)
        state = State::Checked;
    drawFace(p, r, radius, state, tint, lightFace(s));
    if (s.glyph) {
        // The icon sits in the left 70 pixels; the button's label starts after it.
        const QRectF slot(r.left(), r.top(), 64, r.height());
        drawGlyph(p, slot.translated(0, isDown(s.state) ? 1 : 0), s.glyph,
                  int(std::min<qreal>(r.height() * 0.55, 40)), glyphColour(s.state, tint, lightFace(s)));
    }
}

void ThemePainter::paintRound(QPainter& p, const ImageSpec& s) const
{
    // The margin is a 14th of the shorter side but at least 6, so an image of 84 gives a circle of
    // 78 and one of 168 gives 156.
    const qreal d = std::min(s.width, s.height) - std::max<qreal>(6, std::min(s.width, s.height) / 14.0);
    // Raising the circle by one pixel leaves the shadow more room below.
    const QRectF r((s.width - d) / 2, (s.height - d) / 2 - 1, d, d);
    const QColor tint = tintColor(s.tint);
    drawRoundFace(p, r, s.state, tint);
    // Large buttons give the glyph a smaller share: 71 pixels on a circle of 156, against 40 on
    // one of 78.
    const int size = int(d * (d > 120 ? 0.46 : 0.52));
    QColor colour = glyphColour(s.state, tint);
    if (isDown(s.state) && tint == Palette::light)
        colour = Palette::pressedInk;
    drawGlyph(p, r.translated(0, isDown(s.state) ? 1 : 0), s.glyph, size, colour);
}

QImage ThemePainter::comboField(State state, bool withArrow) const
{
    // The chooser is painted whole and then cut into its slices, so they always meet.
    const int w = 200, h = 56;
    QImage field(w, h, QImage::Format_ARGB32_Premultiplied);
    field.fill(Qt::transparent);
    QPainter p(&field);
    p.setRenderHint(QPainter::Antialiasing);
    // The field is 197 by 48 inside the 200 by 56 canvas, with more room below than above for the
    // shadow.
    const QRectF r(1.5, 3.5, w - 3, h - 8);
    const qreal radius = 11;
    const bool down = isDown(state);
    // Shadow below the field.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawPath(roundedRect(r.translated(0, 1.5), radius));
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, down ? QColor(92, 64, 22) : QColor(45, 54, 68));
    fill.setColorAt(1, down ? QColor(62, 40, 10) : QColor(28, 34, 44));
    p.setBrush(fill);
    p.drawPath(roundedRect(r, radius));
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0, down ? withAlpha(Palette::accent, 230) : QColor(255, 255, 255, 60));
    rim.setColorAt(1, down ? withAlpha(Palette::accentDeep, 200) : QColor(255, 255, 255, 22));
    p.setPen(QPen(QBrush(rim), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedRect(r, radius));
    if (withArrow) {
        // The divider stands at x 151 and the arrow's box runs from there to 198, so an end slice
        // needs about 50 columns to include both.
        const qreal x = w - 51 + 2;
        QLinearGradient divider(QPointF(x, r.top()), QPointF(x, r.bottom()));
        divider.setColorAt(0, QColor(255, 255, 255, 0));
        divider.setColorAt(0.5, QColor(255, 255, 255, 45));
        divider.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(QPen(QBrush(divider), 1));
        p.drawLine(QPointF(x, r.top() + 6), QPointF(x, r.bottom() - 6));
        drawGlyph(p, QRectF(x, r.top(), w - x - 2, r.height()), Icon::ExpandMore, 32,
                  down ? Palette::light : Palette::accent);
    }
    return field;
}

void ThemePainter::paintComboSlice(QPainter& p, const ImageSpec& s) const
{
    // ComboEnd gets the divider and arrow; TextboxEnd uses the same right end without them.
    const QImage field = comboField(s.state, s.look == Look::ComboEnd);
    int from = 0;
    switch (s.look) {
    case Look::ComboBegin: from = 0; break;
    // Starting at column 100 avoids the rounded ends, so the columns look alike and the slice can
    // be stretched or repeated. The right corner begins at about column 187, which limits a middle
    // slice to some 87 columns.
    case Look::ComboMid: from = field.width() / 2; break;
    // End slices are counted from the right edge so that they include the right corner: a width of
    // 51 starts at column 149. The field has 200 columns and 56 rows, so no slice should ask for
    // more.
    default: from = field.width() - s.width; break;
    }
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), field, QRect(from, 0, s.width, s.height));
}

void ThemePainter::paintListRow(QPainter& p, const ImageSpec& s) const
{
    const bool down = isDown(s.state);
    // The choice hangs on this exact width. If the catalogue size changes, this number must follow
    // or the row loses its card shape.
    const bool card = s.width == 781; // the plug-in list draws rows as cards
    QRectF r(0, 0, s.width, s.height);
    if (card) {
        r.adjust(2, 2, -2, -4);
        drawDropShadow(p, r, 10, 90);
    }
    const QPainterPath shape = card ? roundedRect(r, 10) : [&] { QPainterPath path; path.addRect(r); return path; }();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (down) {
        fill.setColorAt(0, withAlpha(Palette::accent, 120));
        fill.setColorAt(1, withAlpha(Palette::accentDeep, 90));
    } else {
        fill.setColorAt(0, card ? Palette::panelTop : QColor(255, 255, 255, 16));
        fill.setColorAt(1, card ? Palette::panelBottom : QColor(255, 255, 255, 4));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    if (down) {
        p.save();
        p.setClipPath(shape);
        // The clip lets this square-cornered bar follow the rounded left side of a card.
        p.fillRect(QRectF(r.left(), r.top(), 5, r.height()), Palette::accent);
        p.restore();
    }
    if (card) {
        p.setPen(QPen(QColor(255, 255, 255, down ? 70 : 34), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));
    } else {
        // Rule between rows: a dark line over a light one, fading out at both ends.
        QLinearGradient fade(QPointF(0, 0), QPointF(s.width, 0));
        fade.setColorAt(0, QColor(0, 0, 0, 0));
        fade.setColorAt(0.08, QColor(0, 0, 0, 150));
        fade.setColorAt(0.92, QColor(0, 0, 0, 150));
        fade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, s.height - 2, s.width, 1), fade);
        // The copy keeps the transparent ends. Setting a stop at an existing position replaces it,
        // so 0.08 and 0.92 must match the values above exactly.
        QLinearGradient lightFade = fade;
        lightFade.setColorAt(0.08, QColor(255, 255, 255, 30));
        lightFade.setColorAt(0.92, QColor(255, 255, 255, 30));
        p.fillRect(QRectF(0, s.height - 1, s.width, 1), lightFade);
    }
}

void ThemePainter::paintStatusStrip(QPainter& p, const ImageSpec& s) const
{
    QList<QColor> bars;
    // The all-off flag wins over the others and gives three grey bars. Otherwise the bars follow
    // in a fixed order, and a missing one leaves no gap, since the rest close up.
    if (s.extra & StripAllOff) {
        bars = {withAlpha(Palette::muted, 90), withAlpha(Palette::muted, 90), withAlpha(Palette::muted, 90)};
    } else {
        if (s.extra & StripAlarm)
            bars << Palette::accent;
        if (s.extra & StripRecurrent)
            bars << Palette::violet;
        if (s.extra & StripAttachment)
            bars << Palette::blue;
    }
    const qreal barWidth = 4, gap = 1.5;
    // Three bars take 3 * 4 + 2 * 1.5 = 15 pixels, so on a strip 21 wide they start at x 3.
    // Without bars the loop draws nothing and the image stays transparent.
    const qreal total = bars.size() * barWidth + (bars.size() - 1) * gap;
    qreal x = (s.width - total) / 2;
    p.setPen(Qt::NoPen);
    for (const QColor& colour : bars) {
        QLinearGradient fill(QPointF(0, 4), QPointF(0, s.height - 4));
        fill.setColorAt(0, colour.lighter(115));
        fill.setColorAt(1, colour.darker(120));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(x, 5, barWidth, s.height - 10), 2, 2);
        x += barWidth + gap;
    }
}

void ThemePainter::paintLine(QPainter& p, const ImageSpec& s) const
{
    const QRectF r(0, 0, s.width, s.height);
    p.setPen(Qt::NoPen);
    switch (s.look) {
    case Look::Shade: {
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 150));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(r, shade);
        break;
    }
    case Look::HLine:
    case Look::VLine: {
        const bool horizontal = s.look == Look::HLine;
        const QPointF end = horizontal ? QPointF(s.width, 0) : QPointF(0, s.height);
        // The ends use the same colour with zero alpha, so the line fades out without shifting in
        // hue.
        auto faded = [&](const QColor& c) {
            QLinearGradient g(QPointF(0, 0), end);
            g.setColorAt(0, withAlpha(c, 0));
            g.setColorAt(0.15, c);
            g.setColorAt(0.85, c);
            g.setColorAt(1, withAlpha(c, 0));
            return g;
        };
        const int across = horizontal ? s.height : s.width;
        // Puts the dark and bright pair around the middle: a thickness of 4 uses rows 1 and 2, and
        // 2 uses rows 0 and 1. A thickness of 1 would give -1, so it is held at 0 and just the
        // dark line is visible.
        const int first = across / 2 - 1 < 0 ? 0 : across / 2 - 1;
        const QRectF dark = horizontal ? QRectF(0, first, s.width, 1) : QRectF(first, 0, 1, s.height);
        const QRectF bright = horizontal ? QRectF(0, first + 1, s.width, 1) : QRectF(first + 1, 0, 1, s.height);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(dark, faded(QColor(0, 0, 0, 170)));
        p.fillRect(bright, faded(QColor(255, 255, 255, 48)));
        break;
    }
    default: // dotted
        p.setBrush(tintColor(s.tint));
        // Dots two pixels wide start at x 1, 6, 11 and so on, leaving gaps of three.
        for (int x = 1; x < s.width; x += 5)
            p.drawEllipse(QRectF(x, 0, 2, 2));
        break;
    }
}

namespace {

// The day and week columns: 1467 rows, hour 0 at row 19, 60 rows an hour.
const int GridColumnHeight = 1467;
// Hour 24 falls on row 19 + 24 * 60 = 1459, which leaves 8 rows below the day.
const int GridTop = 19;

} // namespace

void ThemePainter::paintCalendar(QPainter& p, const ImageSpec& s) const
{
    const QRectF r(0, 0, s.width, s.height);
    const QColor tint = tintColor(s.tint);
    switch (s.look) {
    case Look::CalendarGrid: {
        const bool today = s.extra == 1;
        p.fillRect(r, today ? QColor(50, 44, 32) : QColor(22, 29, 40));
        // The columns draw this image over their full height and put hour h at row
        // GridTop + 60·h of a 1467-row column; the line of each hour lies on the row just
        // above, where a task block of that hour begins.
        const qreal unit = s.height / qreal(GridColumnHeight);
        // Positions are scaled from the full column each time and then rounded, so lines fall on
        // whole rows and rounding errors don't add up down the image.
        const auto row = [unit](qreal columnRow) { return std::round(columnRow * unit); };
        // Working hours are a shade lighter.
        p.fillRect(QRectF(0, row(GridTop + 8 * 60), s.width, row(10 * 60)), QColor(255, 255, 255, today ? 10 : 8));
        // Twenty-five lines bound 24 hours. At full height hour 8 lies on row 498, one above the
        // row where its block begins.
        for (int i = 0; i <= 24; ++i) {
            const qreal y = row(GridTop - 1 + 60 * i);
            p.fillRect(QRectF(0, y, s.width, 1), QColor(255, 255, 255, 38));
            // The last line closes the day, so no half-hour dashes follow it.
            if (i == 24)
                break;
            for (qreal x = 0; x < s.width; x += 6)
                p.fillRect(QRectF(x, row(GridTop - 1 + 60 * i + 30), 3, 1), QColor(255, 255, 255, 14));
        }
        // A light left edge and a dark right edge form a groove where two columns meet.
        p.fillRect(QRectF(0, 0, 1, s.height), QColor(255, 255, 255, 30));
        p.fillRect(QRectF(s.width - 1, 0, 1, s.height), QColor(0, 0, 0, 120));
        if (today)
            p.fillRect(QRectF(0, 0, s.width, 4), Palette::accent);
        break;
    }
    case Look::MonthCell: {
        const QRectF cell = r.adjusted(2, 2, -2, -2);
        const QPainterPath path = roundedRect(cell, 8);
        QLinearGradient fill(cell.topLeft(), cell.bottomLeft());
        // The state alone picks the fill; the tint shows just in the border of an active cell.
        if (s.state == State::Inactive) {
            fill.setColorAt(0, QColor(24, 29, 36, 170));
            fill.setColorAt(1, QColor(18, 22, 28, 170));
        } else if (s.state == State::Active) {
            fill.setColorAt(0, QColor(92, 66, 26, 240));
            fill.setColorAt(1, QColor(60, 42, 16, 240));
        } else {
            fill.setColorAt(0, QColor(46, 55, 69, 235));
            fill.setColorAt(1, QColor(33, 40, 51, 235));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(path);
        p.setBrush(Qt::NoBrush);
        if (s.state == State::Active)
            p.setPen(QPen(tint, 2.5));
        else
            p.setPen(QPen(QColor(255, 255, 255, s.state == State::Inactive ? 14 : 34), 1));
        p.drawPath(roundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 7.5));
        break;
    }
    default: { // dot
        QLinearGradient fill(r.topLeft(), r.topRight());
        // A light bar fades out to the right, while a coloured one stays solid from end to end.
        if (s.tint == Tint::Light) {
            fill.setColorAt(0, withAlpha(Palette::light, 220));
            fill.setColorAt(1, withAlpha(Palette::light, 0));
        } else {
            fill.setColorAt(0, tint.lighter(115));
            fill.setColorAt(1, tint.darker(115));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        break;
    }
    }
}

void ThemePainter::paintSmallShape(QPainter& p, const ImageSpec& s) const
{
    const QRectF r(0, 0, s.width, s.height);
    const QColor tint = tintColor(s.tint);
    switch (s.look) {
    case Look::Glyph: {
        // Glyph images at least 100 wide use a smaller share of the space: 86 pixels at 100
        // square, but 44 at 48 square.
        const int size = int(std::min(s.width, s.height) * (s.width >= 100 ? 0.86 : 0.92));
        drawGlyph(p, r, s.glyph, size, tint);
        break;
    }
    case Look::Bullet: {
        QRadialGradient halo(r.center(), s.width / 2.0);
        // Inside 0.3 of the radius the halo has its full strength, and from there it fades to
        // nothing at the image edge.
        halo.setColorAt(0.3, withAlpha(tint, 120));
        halo.setColorAt(1, withAlpha(tint, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(r);
        p.setBrush(tint);
        p.drawEllipse(r.center(), 5.5, 5.5);
        break;
    }
    case Look::Marker: {
        QPainterPath arrow;
        arrow.moveTo(3, 2);
        arrow.lineTo(s.width - 3, 2);
        arrow.lineTo(s.width / 2.0, s.height - 2);
        arrow.closeSubpath();
        p.setPen(QPen(tint.darker(130), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(tint);
        p.drawPath(arrow);
        break;
    }
    case Look::Knob: {
        // The shadow reaches 4.2 pixels below the knob, so the bottom margin of 6 keeps it from
        // being cut off.
        const QRectF k = r.adjusted(5, 4, -5, -6);
        drawDropShadow(p, k, k.width() / 2, 170);
        // The gradient's centre is moved up and to the left, so the knob looks lit from there.
        QRadialGradient fill(k.center() - QPointF(6, 8), k.width() * 0.75);
        fill.setColorAt(0, Palette::accentLight);
        fill.setColorAt(0.6, Palette::accent);
        fill.setColorAt(1, Palette::accentDeep);
        p.setPen(QPen(QColor(255, 255, 255, 230), 2.5));
        p.setBrush(fill);
        p.drawEllipse(k);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(k.center(), 4, 4);
        break;
    }
    case Look::ScrollTab: {
        const bool down = s.extra == 1;
        QPainterPath tab;
        // The shape reaches 10 pixels past one edge, as much as its corner radius, so that side is
        // cut off square. With extra set to 1 the top is square and the bottom corners are round;
        // otherwise it is the other way round.
        const QRectF t = r.adjusted(1, down ? -10 : 1, -1, down ? -1 : 10);
        tab.addRoundedRect(t, 10, 10);
        p.save();
        p.setClipRect(r);
        p.setPen(QPen(QColor(255, 255, 255, 30), 1));
        p.setBrush(QColor(30, 37, 48, 210));
        p.drawPath(tab);
        p.restore();
        drawGlyph(p, r, s.glyph, 26, Palette::accent);
        break;
    }
    default: { // colour ring
        const QRectF ring = r.adjusted(6, 6, -6, -6);
        const bool checked = s.state == State::Checked;
        p.setBrush(Qt::NoBrush);
        // The dark stroke is wider than the one drawn over it, leaving a dark edge on both sides:
        // 1 pixel when checked, 1.75 when not. This keeps the ring visible on any colour, and the
        // middle stays transparent.
        p.setPen(QPen(QColor(0, 0, 0, 150), 7));
        p.drawEllipse(ring);
        p.setPen(QPen(checked ? Palette::accent : QColor(230, 235, 242, 220), checked ? 5 : 3.5));
        p.drawEllipse(ring);
        if (checked) {
            const QRectF badge(r.right() - 26, r.top() + 2, 24, 24);
            p.setPen(QPen(Palette::inkDeep, 1.5));
            p.setBrush(Palette::accent);
            p.drawEllipse(badge);
            drawGlyph(p, badge, Icon::Check, 18, Palette::pressedInk, false);
        }
        break;
    }
    }
}
