#include "MenuPreviewLabel.h"

#include <QPainter>

namespace {

const QLatin1String Ellipsis("...");
const int IconX = 8;
const int IconSize = 25;
const int TextX = 33;
const int TextY = -2;
const int FontPointSize = 16;

} // namespace

MenuPreviewLabel::MenuPreviewLabel(QWidget* parent) : QLabel(parent), color(Qt::red)
{
    setAlignment(Qt::AlignCenter);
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
    if (width() >= MinimumFullWidth)
        return text();
    return text().left(ShortTextLength) + Ellipsis;
}

void MenuPreviewLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(color);
    painter.setFont(QFont(QStringLiteral("Nokia Sans"), FontPointSize, QFont::Normal, false));
    if (!text().isEmpty())
        painter.drawText(QRect(TextX, TextY, width(), height()), Qt::AlignLeft, paintedText());
    if (iconVisible && !icon.isNull())
        painter.drawPixmap(QRect(IconX, 0, IconSize, IconSize), icon);
}
