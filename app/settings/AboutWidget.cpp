#include "AboutWidget.h"

#include "TavixVersion.h"
#include "ThemeEngine.h"
#include "Window.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The bar the phone drew above every page.
const int TitleBarHeight = 56;

} // namespace

AboutWidget::AboutWidget(QWidget* parent)
    : QWidget(parent)
    , m_text(QStringLiteral("Tavix todo Manager %1 for mobile devices").arg(QStringLiteral(TAVIX_VERSION)))
{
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
    painter.setPen(QColor(21, 21, 21, 145));
    painter.drawText(QRect(21, 292, 500, 160), flags, m_text);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 290, 500, 160), flags, m_text);
}
