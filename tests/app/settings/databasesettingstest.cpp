// The database settings: the shown file name and time-out, and the attachment import
// test over a documents folder in the test's home.
#include "BinaryTest.h"
#include "DatabaseSettings.h"
#include "FakeDBusService.h"
#include "Paths.h"
#include "Pool.h"
#include "ProgressIndicator.h"
#include "SettingsFixture.h"
#include "TavixTypes.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace SettingsFixture;

namespace {

// The fields stand in the order of the SELECT columns, because storedImports() fills the struct by
// position.
struct StoredAttachment {
    // The full path of the imported file, as the import test expects it.
    QString note;
    // One of the Tavix kinds as a number; NoType for a name that matches no pattern.
    int type;
    QByteArray data;
};

// The attachments of every task "BinaryTest", by task, as the database holds them.
QList<QList<StoredAttachment>> storedImports()
{
    QList<QList<StoredAttachment>> tasks;
    {
        // A named connection of its own reads what is really in the file, apart from the program's
        // connection. The inner block ends the life of the database handle and the queries before
        // the connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(Tavix::Paths::databaseFile());
        if (!db.open())
            return tasks;
        // Sorted by id, so that constLast() gives the task with the highest one.
        QSqlQuery todos(QStringLiteral("SELECT todo_id FROM TODO_PROJECT WHERE note = 'BinaryTest' ORDER BY todo_id"), db);
        while (todos.next()) {
            QList<StoredAttachment> attachments;
            QSqlQuery rows(db);
            // Sorted by id as well, so that first() is the attachment with the lowest one.
            rows.prepare(QStringLiteral("SELECT note, type, data FROM BINARY WHERE todo_id = ? ORDER BY binary_id"));
            rows.addBindValue(todos.value(0));
            rows.exec();
            while (rows.next())
                attachments.append({rows.value(0).toString(), rows.value(1).toInt(), rows.value(2).toByteArray()});
            // A task without attachments adds an empty list, so the outer size is the number of
            // tasks.
            tasks.append(attachments);
        }
    }
    // Qt warns about a connection still in use if a handle or query on it exists at this point.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return tasks;
}

// The relative path starts with a slash. A short or failed write gives false, since write()
// returns the number of bytes written or -1.
bool writeFile(const QString& relative, const QByteArray& content)
{
    const QString path = Tavix::Paths::homeFile(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class DatabaseSettingsTest : public QObject
{
    Q_OBJECT

    Config* config = Config::instance();

    static QSlider* slider(QWidget* screen) { return screen->findChild<QSlider*>("sliderRefreshInterval"); }
    static QString intervalText(QWidget* screen) { return screen->findChild<QLabel*>("refreshIntervalLabel")->text(); }

private slots:
    void initTestCase()
    {
        prepareProgram();
        // The store is started once and shared by the tests; freshSettings() in init() renews only
        // the settings.
        QVERIFY(Tavix::Pool::instance()->start());
    }

    void init()
    {
        freshSettings();
    }

    void shouldShowTheStoredFileNameAndTimeout_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("default") << 30 << 30;
        // The slider ends at 99, so a stored 120 is shown as 99.
        QTest::newRow("beyond the slider") << 120 << 99;
        QTest::newRow("nothing") << 0 << 0;
    }

    void shouldShowTheStoredFileNameAndTimeout()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        config->databaseFilePath = QStringLiteral("/home/someone/.tavix/todoDB");
        config->databaseSaveTimeout = stored;
        DatabaseSettings screen;
        screen.show();
        QCOMPARE(screen.findChild<QLineEdit*>("dbFilePath")->text(), QStringLiteral("/home/someone/.tavix/todoDB"));
        QCOMPARE(slider(&screen)->value(), shown);
        QCOMPARE(intervalText(&screen), QStringLiteral("%1 s").arg(shown));
        // The limited value goes back into the configuration: merely showing the screen turns 120
        // into 99.
        QCOMPARE(config->databaseSaveTimeout, shown);
        QCOMPARE(screen.windowTitle(), QStringLiteral("Database Settings"));
    }

    void shouldTakeTheSliderValueAtOnce()
    {
        DatabaseSettings screen;
        screen.show();
        slider(&screen)->setValue(45);
        QCOMPARE(intervalText(&screen), QStringLiteral("45 s"));
        QCOMPARE(config->databaseSaveTimeout, 45);
        // Still absent from the stored settings: moving the slider changes the running
        // configuration only.
        QCOMPARE(storedValue("Database/SaveTimeout"), QVariant());
        // The file name is only shown.
        screen.findChild<QLineEdit*>("dbFilePath")->setText(QStringLiteral("/elsewhere"));
        QCOMPARE(config->databaseFilePath, Tavix::Paths::settingsDatabaseFile());
    }

    void shouldTellTheKindOfAFileFromItsName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("video") << "/home/u/MyDocs/.videos/clip.avi" << int(Tavix::Video);
        QTest::newRow("text") << "/home/u/MyDocs/notes.txt" << int(Tavix::Text);
        QTest::newRow("sound") << "/home/u/MyDocs/.sounds/song.wav" << int(Tavix::Sound);
        QTest::newRow("picture") << "/home/u/MyDocs/.images/photo.png" << int(Tavix::Picture);
        // The kind comes from a fixed set of patterns: "png" is known as a picture, "jpeg" is not
        // and gives NoType.
        QTest::newRow("jpeg, no pattern") << "/home/u/MyDocs/.images/photo.jpeg" << int(Tavix::NoType);
        // Patterns are compared by case, so "MP3" does not count as a sound.
        QTest::newRow("upper case") << "/home/u/MyDocs/.sounds/SONG.MP3" << int(Tavix::NoType);
        // The name contains both "mp3" and ".txt"; the result is Text.
        QTest::newRow("first pattern wins") << "/home/u/mp3.txt" << int(Tavix::Text);
    }

    void shouldTellTheKindOfAFileFromItsName()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        // Called without an object and on paths that need not exist, so only the name decides.
        QCOMPARE(BinaryTest::kindOf(path), kind);
    }

    void shouldImportTheDocumentsIntoOneTaskPerRun()
    {
        // Six files, four of them imported. The two .txt files inside .videos and .images are left
        // out, while photo.jpeg and SONG.MP3 are taken although their kind is NoType.
        QVERIFY(writeFile("/MyDocs/.videos/clip.avi", "video"));
        QVERIFY(writeFile("/MyDocs/.images/photo.jpeg", "picture"));
        QVERIFY(writeFile("/MyDocs/.sounds/SONG.MP3", "sound"));
        QVERIFY(writeFile("/MyDocs/notes.txt", "text"));
        QVERIFY(writeFile("/MyDocs/.videos/readme.txt", "not listed"));
        QVERIFY(writeFile("/MyDocs/.images/list.txt", "not listed"));
        FakeDBusService* notes = FakeDBusService::notifications(this);
        QVERIFY(notes->start());

        DatabaseSettings screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* run = screen.findChild<QAction*>("binaryTestAction");
        QVERIFY(run);
        QCOMPARE(run->text(), QStringLiteral("Binary Test"));
        auto* test = screen.findChild<BinaryTest*>();
        QSignalSpy ready(test, &BinaryTest::ready);
        // Filled when ready() arrives, to show that the rows are in the database by then and not
        // some time later. It stays -1 if there was no signal or no task.
        int rowsAtReady = -1;
        connect(test, &BinaryTest::ready, this, [&rowsAtReady] {
            const QList<QList<StoredAttachment>> imports = storedImports();
            rowsAtReady = imports.isEmpty() ? -1 : imports.constLast().size();
        });

        // The second pass shows that the action can be used again and that it makes a new task.
        for (int pass = 1; pass <= 2; ++pass) {
            run->trigger();
            QVERIFY(Tavix::Platform::isProgressIndicatorShown(screen.window()));
            // QAction::trigger() does nothing on a disabled action, so this state is what keeps
            // the second tap below from starting a run.
            QVERIFY(!run->isEnabled());
            // A second tap while the first run goes on starts nothing.
            run->trigger();
            // The spy waits for a signal still to come, so ready() must be emitted after trigger()
            // has returned. The further 200 ms without a signal show that the second tap started
            // no run.
            QVERIFY(ready.wait());
            QVERIFY(!ready.wait(200));
            QCOMPARE(ready.count(), pass);
            QVERIFY(!Tavix::Platform::isProgressIndicatorShown(screen.window()));
            QVERIFY(run->isEnabled());
        }
        // The value left by the second run: its own task holds the four files and not those of
        // both runs.
        QCOMPARE(rowsAtReady, 4);
        // One notification for each of the two runs.
        QVERIFY(notes->waitForCalls(2));
        QCOMPARE(notes->calls().first().arguments, QStringList{"Binary Test started. Please wait."});
        delete notes;

        const QList<QList<StoredAttachment>> imports = storedImports();
        QCOMPARE(imports.size(), 2);
        for (const QList<StoredAttachment>& attachments : imports) {
            // Keyed by path, so the comparison does not depend on the order of the rows.
            QMap<QString, int> kinds;
            for (const StoredAttachment& attachment : attachments)
                kinds.insert(attachment.note, attachment.type);
            const QString docs = Tavix::Paths::homeFile("/MyDocs");
            const QMap<QString, int> expected = {{docs + "/.videos/clip.avi", int(Tavix::Video)},
                                                 {docs + "/.images/photo.jpeg", int(Tavix::NoType)},
                                                 {docs + "/.sounds/SONG.MP3", int(Tavix::NoType)},
                                                 {docs + "/notes.txt", int(Tavix::Text)}};
            QCOMPARE(kinds, expected);
            // The attachment with the lowest id is the video, and it holds the file's content, not
            // just its path.
            QCOMPARE(attachments.first().data, QByteArray("video"));
        }
    }
};

QTEST_MAIN(DatabaseSettingsTest)
#include "databasesettingstest.moc"
