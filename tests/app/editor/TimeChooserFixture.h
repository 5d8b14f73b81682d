#ifndef TAVIX_TEST_TIMECHOOSERFIXTURE_H
#define TAVIX_TEST_TIMECHOOSERFIXTURE_H

#include "Clock.h"
#include "Config.h"
#include "Startup.h"
#include "StateSwitcherButton.h"
#include "TavixButton.h"
#include "TavixScrollArea_TimeChooser.h"
#include "ThemeEngine.h"
#include "TimeChooser.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

// The time chooser as its owners hold it: at (0, 0) in a plain 800 x 253 widget without a
// layout, on the program's background, with "now" fixed.
namespace TimeChooserFixture {

// The day the rows are built on: Sunday 13 December 2026.
inline QDateTime buildDay()
{
    return QDateTime(QDate(2026, 12, 13), QTime(9, 41));
}

inline void setToday(const QDate& date, const QTime& time = QTime(9, 41))
{
    Tavix::Clock::setFixed(QDateTime(date, time));
}

// Run before the first chooser of the process: its rows are built from this "now".
inline void prepareProgram()
{
    Config::instance()->load();
    Startup::prepareApplication();
    Config::instance()->weekStartsWith = true;
    Tavix::Clock::setFixed(buildDay());
}

class Host : public QWidget
{
public:
    TimeChooser* chooser;

    Host()
    {
        resize(800, 253);
        chooser = new TimeChooser(this);
    }

    TavixButton* button(const QString& name) const { return chooser->findChild<TavixButton*>(name); }
    QPushButton* quick(const char* name) const { return chooser->findChild<QPushButton*>(QLatin1String(name)); }
    StateSwitcherButton* switcher() const { return findChild<StateSwitcherButton*>(); }
    TavixScrollArea_TimeChooser* row(const char* name) const
    {
        return chooser->findChild<TavixScrollArea_TimeChooser*>(QLatin1String(name));
    }
    QScrollArea* outer() const { return chooser->findChild<QScrollArea*>(QStringLiteral("scrollArea")); }

    // The checked row buttons, by name, in row order.
    QStringList checkedNames() const
    {
        QStringList names;
        for (const char* contents : {"monthContents", "weekContents", "dayContents", "hourContents", "minContents"})
            for (TavixButton* button : rowButtons(contents))
                if (button->isChecked())
                    names << button->objectName();
        return names;
    }

    QList<TavixButton*> rowButtons(const char* contents) const
    {
        return chooser->findChild<QWidget*>(QLatin1String(contents))
            ->findChildren<TavixButton*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // The names of the buttons the row shows, in row order.
    QStringList shownNames(const char* contents) const
    {
        QLayout* layout = chooser->findChild<QWidget*>(QLatin1String(contents))->layout();
        QStringList names;
        for (int i = 0; i < layout->count(); ++i)
            if (!layout->itemAt(i)->widget()->isHidden())
                names << layout->itemAt(i)->widget()->objectName();
        return names;
    }

    bool showExposed()
    {
        show();
        return QTest::qWaitForWindowExposed(this);
    }

    // Runs the queued row scrolls; their animations end later (wait with QTRY_*).
    static void runQueued() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), ThemeEngine::instance()->pixmap(QStringLiteral("DefaultBackground")));
    }
};

inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

inline QString screenshotPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace TimeChooserFixture

#endif
