#include "AboutWidget.h"

#include "TavixVersion.h"
#include "ThemeEngine.h"
#include "Window.h"

#include <QMouseEvent>
#include <QPainter>

AboutWidget::AboutWidget(QWidget* parent)
    : QWidget(parent)
    , m_text(QStringLiteral("Tavix todo Manager %1 for mobile devices").arg(QStringLiteral(TAVIX_VERSION)))
{
    setWindowTitle(QStringLiteral("About Tavix..."));
    const QPixmap splash = ThemeEngine::instance()->pixmap(QStringLiteral("SplashScreenLite"));
    if (!splash.isNull())
        m_picture = splash.scaled(QSize(800, 480), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    // The picture's top rows lie under the title bar the phone drew over it.
    if (!m_picture.isNull())
        painter.drawPixmap(QRectF(0, -56, 800, 480), m_picture, QRectF());
    painter.setPen(QColor(21, 21, 21, 145));
    painter.drawText(QRect(21, 292, 500, 160), Qt::AlignLeft | Qt::AlignTop, m_text);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 290, 500, 160), Qt::AlignLeft | Qt::AlignTop, m_text);
}
