// Saves the time chooser as a user meets it in the task editor, the jump dialog and the
// recurrence form.
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "TimeChooserFixture.h"

#include <QPainter>

using namespace TimeChooserFixture;

class TimeChooserScreenshotTest : public QObject
{
    Q_OBJECT

    static void save(Host& host, const char* name)
    {
        // The queued row scrolls and the layouts' updates, as the event loop runs them.
        QCoreApplication::processEvents();
        VERIFY_SCREEN(&host);
        // At the bottom of the window, where the editor and the recurrence form hold it.
        QImage screen(Screenshots::ScreenWidth, Screenshots::WindowHeight, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&screen);
            painter.drawPixmap(screen.rect(), ThemeEngine::instance()->pixmap(QStringLiteral("DefaultBackground")));
            painter.drawPixmap(0, screen.height() - host.height(), host.grab());
        }
        QVERIFY(Screenshots::save(&host, screen, QLatin1String(name) + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        prepareProgram();
        setToday(QDate(2026, 12, 16), QTime(14, 20));
    }

    void shouldShowOneDate()
    {
        Host host;
        host.chooser->setStartDateTime(at(2026, 12, 18, 10, 30));
        QVERIFY(host.showExposed());
        host.chooser->selectDateTime(at(2026, 12, 18, 10, 30));
        save(host, "TimeChooser-single");
    }

    // A task two months back: its month's days show.
    void shouldShowADateTwoMonthsBack()
    {
        Host host;
        host.chooser->setStartDateTime(at(2026, 10, 14, 9, 0));
        QVERIFY(host.showExposed());
        host.chooser->selectDateTime(at(2026, 10, 14, 9, 0));
        host.outer()->verticalScrollBar()->setValue(host.row("dayArea")->y());
        QCOMPARE(host.shownNames("dayContents").size(), 35);
        QCOMPARE(host.shownNames("dayContents").first(), QStringLiteral("2026/9/28"));
        save(host, "TimeChooser-two-months-back");
    }

    void shouldShowTheStartOfASpan()
    {
        Host host;
        QVERIFY(host.showExposed());
        host.chooser->resetEditing(false);
        host.chooser->setEndDateTime(at(2026, 12, 18, 12, 0));
        host.chooser->selectDateTime(at(2026, 12, 18, 10, 30));
        // Scrolled down to the hours, as after a day tap.
        host.outer()->verticalScrollBar()->setValue(host.row("dayArea")->y());
        save(host, "TimeChooser-start");
    }

    void shouldShowTheEndWithoutWhatLiesBeforeTheStart()
    {
        Host host;
        QVERIFY(host.showExposed());
        host.chooser->setStartDateTime(at(2026, 12, 18, 10, 30));
        host.chooser->resetEditing(false);
        host.chooser->switchEditing();
        QTRY_COMPARE(host.chooser->geometry(), QRect(47, 0, 753, 253));
        QTRY_VERIFY(host.switcher()->isEnabled());
        host.chooser->selectDateTime(at(2026, 12, 18, 10, 45));
        host.outer()->verticalScrollBar()->setValue(host.row("dayArea")->y());
        QCOMPARE(host.shownNames("hourContents").first(), QStringLiteral("10h"));
        save(host, "TimeChooser-end");
    }

    void shouldShowADateOnly()
    {
        Host host;
        host.chooser->setDateOnly(true);
        host.chooser->setStartDateTime(at(2027, 1, 6));
        QVERIFY(host.showExposed());
        host.chooser->selectDateTime(at(2027, 1, 6));
        save(host, "TimeChooser-dateonly");
    }

    void shouldShowATaskWithoutADate()
    {
        Host host;
        host.chooser->setStartDateTime(at(1990, 1, 1));
        host.chooser->resetEditing(true);
        QVERIFY(host.showExposed());
        QVERIFY(!host.switcher()->isEnabled());
        save(host, "TimeChooser-nodate");
    }
};

QTEST_MAIN(TimeChooserScreenshotTest)
#include "timechooserscreenshottest.moc"
