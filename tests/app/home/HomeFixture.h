#ifndef TAVIX_TEST_HOMEFIXTURE_H
#define TAVIX_TEST_HOMEFIXTURE_H

#include "Alarm.h"
#include "Clock.h"
#include "Config.h"
#include "DeviceZone.h"
#include "Dialogs.h"
#include "MenuPreview.h"
#include "NativeWindow.h"
#include "Paths.h"
#include "Pool.h"
#include "Recurrence.h"
#include "SummaryMainWindow.h"
#include "TextureButton.h"
#include "Todo.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

// The per-user store and settings of the test's home folder, and home windows on them.
namespace HomeFixture {

// Empties the store file and the settings; no first-start question unless asked for.
inline void resetUserData(bool firstStart = false)
{
    if (Tavix::Pool::exists())
        delete Tavix::Pool::instance();
    QFile::remove(Tavix::Paths::databaseFile());
    Config* config = Config::instance();
    config->load();
    config->firstStart = firstStart;
    config->enableDaemon = true;
    config->taskListSortBy = 0;
    config->save();
}

// Writes tasks into the store file through a pool of its own, before any home opens it.
inline void fillStore(const std::function<void(Tavix::Pool*)>& fill)
{
    QDir().mkpath(Tavix::Paths::userDataDir());
    auto pool = std::make_unique<Tavix::Pool>(Tavix::Paths::databaseFile(), QStringLiteral("homefixture"));
    QVERIFY(pool->start());
    fill(pool.get());
    QVERIFY(pool->synchronizeToDatabase());
}

inline Tavix::Todo* addTask(Tavix::Pool* pool, const QString& note, const QDateTime& start = QDateTime(),
                            const QDateTime& end = QDateTime())
{
    Tavix::Todo* task = pool->newTodo();
    task->note = note;
    if (start.isValid())
        task->setStartDate(start.toUTC());
    if (end.isValid() || start.isValid())
        task->setEndDate((end.isValid() ? end : start).toUTC());
    return task;
}

// Puts another store file with these tasks in the store's place by rename, as a sync tool
// or a restored backup does under a running home.
inline void replaceStore(const QStringList& notes)
{
    const QString restored = Tavix::Paths::userDataDir() + QStringLiteral("/restored.sqlite");
    {
        Tavix::Pool other(restored, QStringLiteral("restored"));
        QVERIFY(other.start());
        for (const QString& note : notes)
            addTask(&other, note);
        QVERIFY(other.synchronizeToDatabase());
    }
    QCOMPARE(std::rename(qPrintable(restored), qPrintable(Tavix::Paths::databaseFile())), 0);
}

// A task with a title (its format string) and nothing else.
inline Tavix::Todo* addTitled(Tavix::Pool* pool, const QString& title, const QDateTime& start = QDateTime())
{
    Tavix::Todo* task = addTask(pool, QString(), start);
    task->format_string = title;
    return task;
}

inline Tavix::Alarm* addAlarm(Tavix::Pool* pool, Tavix::Todo* task, const QDateTime& time, bool active = true)
{
    Tavix::Alarm* alarm = pool->newAlarm();
    alarm->setTodo(task);
    alarm->setAlarmTime(time);
    alarm->is_active = active;
    alarm->modified();
    return alarm;
}

// A daily series whose sample (titled) starts at the instant.
inline Tavix::Recurrence* addSeries(Tavix::Pool* pool, const QString& title, const QDateTime& start,
                                    bool active = true)
{
    Tavix::Todo* sample = pool->newSample();
    sample->format_string = title;
    sample->setStartDate(start.toUTC());
    sample->setEndDate(start.toUTC().addSecs(1800));
    Tavix::Recurrence* rule = pool->newRecurrence();
    rule->is_active = active;
    rule->repeats = Tavix::Daily;
    rule->repeats_every = 1;
    rule->setSample(sample);
    rule->range_start = start.toUTC();
    rule->range_end = start.toUTC().addYears(1);
    return rule;
}

inline TextureButton* button(QWidget* home, const char* name)
{
    return home->findChild<TextureButton*>(QLatin1String(name));
}

inline MenuPreview* tile(QWidget* home, const char* name)
{
    return home->findChild<MenuPreview*>(QLatin1String(name));
}

// Waits until the preview query has delivered its counts.
inline bool waitForCounts(QWidget* home)
{
    return QTest::qWaitFor([home]() { return button(home, "thingsButton")->number() >= 0; });
}

// A home on the store as it stands, shown in its window with its counts in; null when it
// did not come up.
inline std::unique_ptr<NativeWindow<SummaryMainWindow>> showHome()
{
    auto window = std::make_unique<NativeWindow<SummaryMainWindow>>(new SummaryMainWindow, nullptr);
    window->show();
    if (!QTest::qWaitForWindowExposed(window->content()) || !waitForCounts(window->content()))
        return nullptr;
    return window;
}

// Answers every modal question with the given button and keeps what was asked.
inline void answerDialogs(QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    Dialogs::setAnswerer([answer](const Dialogs::Request&) { return QVariant(int(answer)); });
}

} // namespace HomeFixture

#endif
