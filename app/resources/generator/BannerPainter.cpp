/*
 * Draws small advertising strips with QPainter. The banner's name selects a glyph and wording in
 * contentFor, and paint then works from left to right: card, glyph disc, optional button, and last
 * the two lines of text. The order matters because the text gets the width left between the disc
 * and the button, and fittingFont shrinks it to that width.
 */
#include "BannerPainter.h"

#include "Palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Material Icons code points.
const unsigned short CheckCircleGlyph = 0xE86C;
const unsigned short ForumGlyph = 0xE0BF;
const unsigned short ThumbUpGlyph = 0xE8DC;

// The largest pixel size up to maximum at which text fits into width.
QFont fittingFont(QFont font, const QString& text, qreal width, int maximum)
{
    // Sizes from maximum down to 9 are measured. Size 8 is returned unmeasured, so very long text,
    // or a zero or negative width, still gets a usable font but may overrun.
    for (int size = maximum; size > 8; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(8);
    return font;
}

} // namespace

// The name is the key that contentFor compares, so a new entry needs a branch there or it takes
// the default wording. The array size is repeated in the header.
const BannerPainter::Banner BannerPainter::banners[5] = {
    {"234x60", 234, 60},
    {"468x60", 468, 60},
    {"780x60_TW", 780, 60},
    {"780x60_FB", 780, 60},
    {"780x60_default", 780, 60},
};

BannerPainter::BannerPainter(const QString& iconFamily, const QString& textFamily)
    : m_iconFamily(iconFamily)
    , m_textFamily(textFamily)
{
}

// Names are matched exactly. "780x60_default" has no branch of its own and falls through to the
// last return, as would any unknown name.
BannerPainter::Content BannerPainter::contentFor(const QString& name) const
{
    if (name == QLatin1String("780x60_TW"))
        return {ForumGlyph, QStringLiteral("Follow Tavix"), QStringLiteral("Tips, news and new features as they come"),
                QStringLiteral("Follow")};
    if (name == QLatin1String("780x60_FB"))
        return {ThumbUpGlyph, QStringLiteral("Like Tavix?"), QStringLiteral("Tell your friends how you get things done"),
                QStringLiteral("Share")};
    if (name == QLatin1String("234x60"))
        return {CheckCircleGlyph, QStringLiteral("Tavix"), QStringLiteral("Get things done"), QString()};
    if (name == QLatin1String("468x60"))
        return {CheckCircleGlyph, QStringLiteral("Tavix"), QStringLiteral("Tasks, alarms and calendar in one place"),
                QString()};
    return {CheckCircleGlyph, QStringLiteral("Tavix"), QStringLiteral("Tasks, alarms and calendar in one place"),
            QStringLiteral("Learn more")};
}

QImage BannerPainter::paint(const Banner& banner) const
{
    // The transparent fill matters because the card's rounded corners and one-pixel margin are
    // never painted over.
    QImage image(banner.width, banner.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const Content content = contentFor(QString::fromLatin1(banner.name));

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The card: a dark face with a thin rim and the accent along its left edge.
    const QRectF card = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    const qreal radius = 9;
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, radius, radius);
    QLinearGradient face(card.topLeft(), card.bottomLeft());
    face.setColorAt(0, Palette::faceTop);
    face.setColorAt(1, Palette::inkTop);
    p.fillPath(cardPath, face);
    // The clip keeps the square-cornered accent strip and highlight inside the rounded card. It is
    // dropped before the outline, whose outer half would otherwise be cut off.
    p.save();
    p.setClipPath(cardPath);
    p.fillRect(QRectF(card.left(), card.top(), 6, card.height()), Palette::accent);
    p.fillRect(QRectF(card.left(), card.top(), card.width(), card.height() / 2), Palette::highlight);
    p.restore();
    p.setPen(QPen(Palette::outline, 1));
    p.drawPath(cardPath);

    // The glyph in an accent disc.
    const qreal discSize = card.height() - 16;
    // On a 60-pixel banner the card is 58 high, so the disc is 42 across and spans x 17 to 59.
    const QRectF disc(card.left() + 16, card.center().y() - discSize / 2, discSize, discSize);
    QLinearGradient discFace(disc.topLeft(), disc.bottomLeft());
    discFace.setColorAt(0, Palette::accentLight);
    discFace.setColorAt(1, Palette::accentDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(discFace);
    p.drawEllipse(disc);
    QFont icon(m_iconFamily);
    icon.setPixelSize(int(discSize * 0.66));
    p.setFont(icon);
    p.setPen(Palette::pressedInk);
    p.drawText(disc, Qt::AlignCenter, QString(QChar(content.glyph)));

    // The button on the right, when there is one.
    qreal textRight = card.right() - 14;
    if (!content.action.isEmpty()) {
        QFont buttonFont(m_textFamily);
        buttonFont.setBold(true);
        buttonFont.setPixelSize(16);
        // The extra 40 pixels leave 20 on either side of the word. The radius of 17 is half the
        // height of 34, which gives fully round ends.
        const qreal buttonWidth = QFontMetricsF(buttonFont).horizontalAdvance(content.action) + 40;
        const QRectF button(card.right() - 16 - buttonWidth, card.center().y() - 17, buttonWidth, 34);
        QPainterPath buttonPath;
        buttonPath.addRoundedRect(button, 17, 17);
        QLinearGradient buttonFace(button.topLeft(), button.bottomLeft());
        buttonFace.setColorAt(0, Palette::accentLight);
        buttonFace.setColorAt(1, Palette::accent);
        p.fillPath(buttonPath, buttonFace);
        p.setFont(buttonFont);
        p.setPen(Palette::pressedInk);
        p.drawText(button, Qt::AlignCenter, content.action);
        // The button takes its room from the text, so this must happen before textWidth is
        // computed.
        textRight = button.left() - 18;
    }

    // Title over tagline, each shrunk to the room it has.
    const qreal textLeft = disc.right() + 14;
    // On the 234x60 banner, which has no button, this is 219 - 73 = 146 pixels.
    const qreal textWidth = textRight - textLeft;
    QFont title(m_textFamily);
    // Bold is set before fitting because bold letters are wider and fittingFont measures the font
    // it is given.
    title.setBold(true);
    title = fittingFont(title, content.title, textWidth, 21);
    QFont tagline(m_textFamily);
    tagline = fittingFont(tagline, content.tagline, textWidth, 15);
    const qreal titleHeight = QFontMetricsF(title).height();
    const qreal taglineHeight = QFontMetricsF(tagline).height();
    // The two lines are centred on the card as one block, using their heights after shrinking.
    const qreal top = card.center().y() - (titleHeight + taglineHeight) / 2;
    p.setFont(title);
    p.setPen(Palette::light);
    p.drawText(QRectF(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, content.title);
    p.setFont(tagline);
    p.setPen(Palette::steelBottom);
    p.drawText(QRectF(textLeft, top + titleHeight, textWidth, taglineHeight), Qt::AlignLeft | Qt::AlignVCenter,
               content.tagline);
    return image;
}
