// A window destroyed after its events were cleared goes without a last event from the
// display, which would wake the program once the window is gone; on a private X server.
#include "WindowEventMask.h"
#include "XServer.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>
#include <QX11Info>
#include <QTest>

#include <xcb/xproto.h>

namespace {

// The windows whose destruction the display told of.
class DestroyedWindows : public QAbstractNativeEventFilter
{
public:
    QList<quint32> windows;

    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY)
            windows.append(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        return false;
    }
};

// A shown window, its X window's id.
quint32 shownWindow(QWidget* window)
{
    window->resize(200, 100);
    window->show();
    return QTest::qWaitForWindowExposed(window, 60000) ? quint32(window->winId()) : 0;
}

} // namespace

class WindowEventMaskTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldLetAWindowGoWithoutALastEvent_data()
    {
        QTest::addColumn<bool>("cleared");
        QTest::newRow("events cleared") << true;
        QTest::newRow("events left as they are") << false;
    }

    void shouldLetAWindowGoWithoutALastEvent()
    {
        QFETCH(bool, cleared);
        QVERIFY(QX11Info::isPlatformX11());
        DestroyedWindows destroyed;
        QAbstractEventDispatcher::instance()->installNativeEventFilter(&destroyed);
        auto* window = new QWidget;
        const quint32 id = shownWindow(window);
        QVERIFY(id != 0);
        if (cleared)
            Tavix::Platform::WindowEventMask::clear(window);
        delete window;
        // The display answers in order: once a later window's end is heard, the first one's
        // would have been too.
        auto* later = new QWidget;
        const quint32 laterId = shownWindow(later);
        QVERIFY(laterId != 0);
        delete later;
        QTRY_VERIFY_WITH_TIMEOUT(destroyed.windows.contains(laterId), 60000);
        QCOMPARE(destroyed.windows.contains(id), !cleared);
        QAbstractEventDispatcher::instance()->removeNativeEventFilter(&destroyed);
    }
};

int main(int argc, char** argv)
{
    XServer xvfb;
    const QString display = xvfb.start(60000);
    if (display.isEmpty()) {
        qWarning("Xvfb did not start");
        return 1;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    WindowEventMaskTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "windoweventmasktest.moc"
