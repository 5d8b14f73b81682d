#include "TavixButton.h"

#include "ThemeEngine.h"

#include <QPainter>

namespace {

const int horizontalPadding = 24;
const int verticalPadding = 12;

} // namespace

TavixButton::TavixButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setCheckable(true);
    setFlat(true);
    setMinimumWidth(64);
    setMaximumWidth(753);
    setFixedHeight(80);
}

TavixButton::TavixButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
}

QSize TavixButton::sizeHint() const
{
    const QSize textSize = fontMetrics().size(0, text());
    return QSize(qBound(minimumWidth(), textSize.width() + horizontalPadding, maximumWidth()),
                 qBound(minimumHeight(), textSize.height() + verticalPadding, maximumHeight()));
}

QSize TavixButton::minimumSizeHint() const
{
    return QSize(minimumWidth(), minimumHeight());
}

void TavixButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isChecked() || isDown()) {
        // The engine caches the image; drawing it scaled is the whole cost.
        const QPixmap pressed = ThemeEngine::instance()->pixmap(QStringLiteral("ButtonBgPressed"));
        if (!pressed.isNull())
            painter.drawPixmap(rect(), pressed);
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
