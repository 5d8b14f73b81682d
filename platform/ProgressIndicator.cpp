/*
 * Records on a window that it wants a busy spinner, and shows one over its content when no frame
 * does so. setProgressIndicator stores the wish as a dynamic property, then asks the frame whether
 * it holds the window. A window outside the frame gets one child Spinner, made at first use and
 * then only started and stopped. The drawing keeps no state: its caller supplies the angle.
 */
#include "ProgressIndicator.h"

#include "WindowFrame.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace Tavix {
namespace Platform {

namespace {

const char IndicatorProperty[] = "_tavix_progressIndicator";
const int SpinnerSize = 40;
const int SpinnerMargin = 8;

// A turning arc in the corner of the window; it follows the window's size.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget* window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("progressIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(SpinnerSize, SpinnerSize);
        timer.setInterval(80);
        // Twelve steps of 30 degrees make a full turn in 960 ms.
        connect(&timer, &QTimer::timeout, this, [this] {
            angle = (angle + 30) % 360;
            update();
        });
        window->installEventFilter(this);
        place();
    }

    void start()
    {
        // Raised at each start, as widgets added to the window since then would cover it.
        place();
        raise();
        show();
        timer.start();
    }

    void stop()
    {
        timer.stop();
        hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            place();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintProgressSpinner(painter, rect(), angle);
    }

private:
    // In a window 800 wide the left edge is at 800 - 40 - 8 = 752.
    void place() { move(parentWidget()->width() - width() - SpinnerMargin, SpinnerMargin); }

    QTimer timer;
    int angle = 0;
};

} // namespace

void setProgressIndicator(QWidget* window, bool on)
{
    if (!window)
        return;
    // A framed window's bar follows the property.
    window->setProperty(IndicatorProperty, on);
    const WindowFrame* frame = WindowFrame::instance();
    const bool inBar = frame && frame->isFramed(window);
    // The only child of that name is the spinner made here.
    auto* spinner = static_cast<Spinner*>(
        window->findChild<QWidget*>(QStringLiteral("progressIndicator"), Qt::FindDirectChildrenOnly));
    if (on && !inBar) {
        if (!spinner)
            spinner = new Spinner(window);
        spinner->start();
    } else if (spinner) {
        // Also reached when the indicator is wanted but the window has since been framed, so that
        // two never show.
        spinner->stop();
    }
}

bool isProgressIndicatorShown(const QWidget* window)
{
    // A property never set reads as false.
    return window && window->property(IndicatorProperty).toBool();
}

void paintProgressSpinner(QPainter& painter, const QRect& area, int angle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the pen, which is 4 wide and reaches 2 beyond the ring: an area of
    // 40 gives a ring of 28.
    const QRectF ring = QRectF(area).adjusted(6, 6, -6, -6);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(255, 255, 255, 230), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, counter-clockwise; the minus sign makes a growing angle
    // turn the 100 degree arc clockwise.
    painter.drawArc(ring, -angle * 16, 100 * 16);
    painter.restore();
}

} // namespace Platform
} // namespace Tavix
