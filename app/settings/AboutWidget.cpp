#include "AboutWidget.h"

#include "TavixVersion.h"
#include "ThemeEngine.h"
#include "Window.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The bar the phone drew above every page.
const int TitleBarHeight = 56;
// The band at the bottom of the page that holds the name and version.
const int TextBandHeight = 90;
const int TextMargin = 20;

} // namespace

AboutWidget::AboutWidget(QWidget* parent)
    : QWidget(parent)
    , m_text(QStringLiteral("Tavix todo Manager %1 for mobile devices").arg(QStringLiteral(TAVIX_VERSION)))
{
    setObjectName(QStringLiteral("AboutWidget"));
    setWindowTitle(QStringLiteral("About Tavix..."));
    // The theme's dark ground wherever no picture lies.
    setAutoFillBackground(true);
}

AboutWidget::~AboutWidget() = default;

void AboutWidget::mousePressEvent(QMouseEvent*)
{
    emit hiding();
    if (Window* window = Window::fromWidget(this))
        window->close();
}

QRect AboutWidget::textRect() const
{
    // Below the picture's own words, however high the page is.
    return QRect(TextMargin, height() - TextBandHeight, width() - 2 * TextMargin, TextBandHeight - TextMargin);
}

void AboutWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The current theme's picture over the whole page; its top rows lie under the title
    // bar above the page.
    const QPixmap picture = ThemeEngine::instance()->pixmap(QStringLiteral("SplashScreenLite"));
    if (!picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(0, -TitleBarHeight, width(), height() + TitleBarHeight), picture);
    }
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QRect words = textRect();
    painter.setPen(QColor(21, 21, 21, 145));
    painter.drawText(words.translated(1, 2), flags, m_text);
    painter.setPen(Qt::white);
    painter.drawText(words, flags, m_text);
}
