#ifndef TAVIX_TEST_HOMEFIXTURE_H
#define TAVIX_TEST_HOMEFIXTURE_H

#include "Alarm.h"
#include "Clock.h"
#include "Config.h"
#include "Dialogs.h"
#include "MenuPreview.h"
#include "Paths.h"
#include "Pool.h"
#include "SummaryMainWindow.h"
#include "TextureButton.h"
#include "Todo.h"

#include <QDir>
#include <QFile>
#include <QtTest>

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

// Answers every modal question with the given button and keeps what was asked.
inline void answerDialogs(QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    Dialogs::setAnswerer([answer](const Dialogs::Request&) { return QVariant(int(answer)); });
}

} // namespace HomeFixture

#endif
