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

void MenuPreviewLabel::setText(const QString& text)
{
    if (text.size() > MaxTextLength)
        QLabel::setText(text.left(MaxTextLength) + Ellipsis);
    else
        QLabel::setText(text);
}

QString MenuPreviewLabel::paintedText() const
{
    return EffectedLabel::textForWidth(text(), width());
}

void MenuPreviewLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(color);
    // The line's font, made smaller only where the line is too low for it, and the text
    // elided where even the smallest size is too wide for it.
    QFont font = drawnFont();
    painter.setFont(font);
    const int lineRoom = height() - TextY;
    if (painter.fontMetrics().height() > lineRoom && lineRoom > 0) {
        font.setPointSizeF(qMax(6.0, font.pointSizeF() * lineRoom / painter.fontMetrics().height()));
        painter.setFont(font);
    }
    // Measured as the size was fitted, so that a line found whole is drawn whole.
    const QFontMetrics metrics(font);
    if (!text().isEmpty()) {
        const QRect area(TextX, TextY, width() - TextX, height() - TextY);
        QString shown = paintedText();
        const int room = contentsRect().width();
        if (metrics.horizontalAdvance(shown) > room) {
            // Shorter, with one ellipsis in place of the cut text's three dots.
            const QString ellipsis(QChar(0x2026));
            if (shown.endsWith(Ellipsis))
                shown.chop(Ellipsis.size());
            while (!shown.isEmpty() && metrics.horizontalAdvance(shown + ellipsis) > room)
                shown.chop(1);
            shown = shown.trimmed() + ellipsis;
        }
        painter.drawText(area, Qt::AlignLeft, shown);
    }
    if (iconVisible && !icon.isNull()) {
        const int side = qMin(IconSize, height());
        painter.drawPixmap(QRect(IconX, 0, side, side), icon);
    }
}
