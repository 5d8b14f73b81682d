/*
 * Measures and paints a flat text button by itself, never calling QPushButton's painting.
 * sizeHint() keeps the last measured text and size; another text or a font change makes it measure
 * again.
 */
#include "TavixButton.h"

#include "ThemeEngine.h"

#include <QEvent>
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
    if (m_textSize.isEmpty() || m_measuredText != text()) {
        m_measuredText = text();
        m_textSize = fontMetrics().size(0, m_measuredText);
    }
    const QSize textSize = m_textSize;
    // Text plus padding, held within the widget's limits: in a row button a text 30 wide gives 54,
    // raised to the minimum of 64, and the height is 80 whatever the text, as both limits are 80.
    return QSize(qBound(minimumWidth(), textSize.width() + horizontalPadding, maximumWidth()),
                 qBound(minimumHeight(), textSize.height() + verticalPadding, maximumHeight()));
}

QSize TavixButton::minimumSizeHint() const
{
    return QSize(minimumWidth(), minimumHeight());
}

void TavixButton::changeEvent(QEvent* event)
{
    // An invalid size counts as empty, which makes the next sizeHint() measure in the new font.
    if (event->type() == QEvent::FontChange)
        m_textSize = QSize();
    QPushButton::changeEvent(event);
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
