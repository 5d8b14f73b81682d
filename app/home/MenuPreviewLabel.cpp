#include "MenuPreviewLabel.h"

#include "EffectedLabel.h"
#include "ThemeFont.h"

#include <QPainter>

namespace {

const QLatin1String Ellipsis("...");
const int IconX = 8;
const int IconSize = 25;
const int TextX = 33;
const int TextY = -2;
const int FontPointSize = 16;
// Below this the words of a line get hard to read at arm's length; longer texts are
// elided instead.
const int MinimumPointSize = 12;
// Kept free between the text and the line's right end.
const int RightPadding = 4;

} // namespace

MenuPreviewLabel::MenuPreviewLabel(QWidget* parent)
    : QLabel(parent), color(Qt::red), m_pointSize(FontPointSize)
{
    setAlignment(Qt::AlignCenter);
    // The line takes the tile's width, never its text's.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The words stand between the bullet and the right padding, in the line's own font.
    setContentsMargins(TextX, 0, RightPadding, 0);
    setFont(ThemeFont::font(FontPointSize, QFont::Normal, false));
}

int MenuPreviewLabel::fittingPointSize() const
{
    const QString shown = paintedText();
    QFont candidate = font();
    for (int size = FontPointSize; size > MinimumPointSize; --size) {
        candidate.setPointSize(size);
        if (QFontMetrics(candidate).horizontalAdvance(shown) <= contentsRect().width())
            return size;
    }
    return MinimumPointSize;
}

void MenuPreviewLabel::setPointSize(int pointSize)
{
    const int size = qBound(MinimumPointSize, pointSize, FontPointSize);
    if (m_pointSize == size)
        return;
    m_pointSize = size;
    QFont fitted = font();
    fitted.setPointSize(size);
    setFont(fitted);
    update();
}

int MenuPreviewLabel::pointSize() const
{
    return m_pointSize;
}

QFont MenuPreviewLabel::drawnFont() const
{
    // The size is the line's own: a style sheet polished later, or a font handed down from
    // the window, changes the family and the style, never how large the fitted words are.
    QFont drawn = font();
    drawn.setPointSize(m_pointSize);
    return drawn;
}

void MenuPreviewLabel::setCount(const QString& caption, int count)
{
    m_caption = caption;
    m_number = QString::number(count);
    QLabel::setText(caption + m_number);
}

bool MenuPreviewLabel::isCount() const
{
    return !m_number.isEmpty();
}

void MenuPreviewLabel::setText(const QString& text)
{
    m_caption.clear();
    m_number.clear();
    if (text.size() > MaxTextLength)
        QLabel::setText(text.left(MaxTextLength) + Ellipsis);
    else
        QLabel::setText(text);
}

QString MenuPreviewLabel::paintedText() const
{
    if (!isCount())
        return EffectedLabel::textForWidth(text(), width());
    // A narrow line cuts the caption as it cuts any text, and keeps the number.
    const QString caption = EffectedLabel::textForWidth(m_caption, width());
    return caption == m_caption ? text() : caption + QLatin1Char(' ') + m_number;
}

QString MenuPreviewLabel::fitted(const QString& shown, const QFontMetrics& metrics, int room) const
{
    if (metrics.horizontalAdvance(shown) <= room)
        return shown;
    // Shorter, with one ellipsis in place of the cut text's three dots.
    const QString ellipsis(QChar(0x2026));
    QString kept = shown;
    QString number;
    if (isCount()) {
        kept.chop(m_number.size());
        number = QLatin1Char(' ') + m_number;
    }
    kept = kept.trimmed();
    if (kept.endsWith(Ellipsis))
        kept.chop(Ellipsis.size());
    while (!kept.isEmpty() && metrics.horizontalAdvance(kept + ellipsis + number) > room)
        kept.chop(1);
    if (kept.trimmed().isEmpty() && isCount())
        return m_number;
    return kept.trimmed() + ellipsis + number;
}

QFont MenuPreviewLabel::paintedFont() const
{
    // The line's font, made smaller only where the line is too low for it; a count's
    // number wider than the line on its own is drawn smaller still.
    QFont font = drawnFont();
    const int lineRoom = height() - TextY;
    const int lineHeight = QFontMetrics(font, this).height();
    if (lineHeight > lineRoom && lineRoom > 0)
        font.setPointSizeF(qMax(6.0, font.pointSizeF() * lineRoom / lineHeight));
    while (isCount() && font.pointSizeF() > 6
           && QFontMetrics(font, this).horizontalAdvance(m_number) > contentsRect().width())
        font.setPointSizeF(qMax(6.0, font.pointSizeF() - 1));
    return font;
}

QString MenuPreviewLabel::drawnText() const
{
    // Measured as the size was fitted, so that a line found whole is drawn whole; the text
    // elided where even the smallest size is too wide for it.
    return fitted(paintedText(), QFontMetrics(paintedFont(), this), contentsRect().width());
}

void MenuPreviewLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(color);
    painter.setFont(paintedFont());
    if (!text().isEmpty())
        painter.drawText(QRect(TextX, TextY, width() - TextX, height() - TextY), Qt::AlignLeft, drawnText());
    if (iconVisible && !icon.isNull()) {
        const int side = qMin(IconSize, height());
        painter.drawPixmap(QRect(IconX, 0, side, side), icon);
    }
}
