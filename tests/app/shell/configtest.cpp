/*
 * Checks how Config loads, repairs and saves the settings file, mostly by writing a file, loading
 * it with one Config and reading it back with a second one. init() and cleanup() remove the
 * settings around each case, so the cases do not depend on each other's files. What the user would
 * be told is collected in a list, and what is logged is captured, because many cases check that a
 * failure is reported exactly once. Files are written as raw bytes where their damage matters and
 * through QSettings where only a value does. The later cases cover alarm intervals, themes, the
 * background picture, shortcuts and project colours.
 */
#include "Config.h"
#include "FailureNotice.h"
#include "LogCapture.h"
#include "Paths.h"
#include "SettingsLock.h"
#include "ThemeTableSource.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the kind of list Config keeps its numbers in, with each element as a QVariant holding an
// int.
QList<QVariant> ints(std::initializer_list<int> values)
{
    QList<QVariant> list;
    for (int v : values)
        list.append(v);
    return list;
}

// Numbers read back from a settings file arrive as texts. Converting both kinds to int lets a case
// compare values without caring which kind it got.
QList<int> toInts(const QList<QVariant>& list)
{
    QList<int> result;
    for (const QVariant& v : list)
        result.append(v.toInt());
    return result;
}

// Opens the same file that settingsPath() names. QSettings may hold written values back until it
// is destroyed, so cases that write through it close a block around it before Config loads.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dravmoor", "Tavix");
}

// The settings file, named without opening it: a hostile file must reach Config first.
QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + "/Dravmoor/Tavix.conf";
}

// Replaces the whole content without going through QSettings, which would escape or drop the
// damaged bytes the cases need. A failed check in here leaves only this helper; the case is marked
// as failed but runs on.
void writeSettingsFile(const QByteArray& content)
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Gives an empty array both for an empty file and for one that is missing or unreadable. Where the
// difference matters the cases ask QFile::exists() as well.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A list of 2^31 - 1 elements in four bytes: what QDataStream would try to allocate.
const QByteArray HugeList("\\0\\0\\0\\t\\x7f\\xff\\xff\\xff");

// Stands in for the theme engine with a table and a current name that a case can change between
// two saves.
class FakeThemes : public ThemeTableSource
{
public:
    QList<Entry> entries;
    QString current;
    QList<Entry> themeTable() const override { return entries; }
    QString currentThemeName() const override { return current; }
};

} // namespace

class ConfigTest : public QObject
{
    Q_OBJECT

private:
    // What the user was shown, in order.
    QStringList told;

    static void removeSettings()
    {
        const QString folder = QFileInfo(settingsPath()).absolutePath();
        // One case puts a plain file where the settings folder belongs, and this removes it. On a
        // real folder the call fails and changes nothing; the folder is removed below.
        QFile::remove(folder);
        // A case that failed half-way may leave it read-only.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(folder).removeRecursively();
    }

private slots:
    void init()
    {
        removeSettings();
        // Without a source Config falls back on its own theme values, so a case that ended early
        // cannot leave a pointer to its destroyed theme table behind.
        Config::setThemeTableSource(nullptr);
        told.clear();
        Tavix::FailureNotice::setTeller([this](const QString& text) { told << text; });
    }

    // A failure a case left behind is over with a save that succeeds: the next case sees
    // its own told again.
    void cleanup()
    {
        // The teller is taken away first, so that the save below is not recorded in the list of
        // the finished case.
        Tavix::FailureNotice::setTeller(nullptr);
        removeSettings();
        Config c;
        c.load();
        QVERIFY(c.save());
    }

    // Pins the default of each setting, so a changed default shows up here and not as a surprise
    // for users without a settings file.
    void shouldGiveEveryDefaultForAnEmptyStore()
    {
        Config c;
        c.load();
        const QString home = QDir::homePath();
        QCOMPARE(c.configVersion, QString("1.0.1"));
        QCOMPARE(c.projectColors.size(), 24);
        QCOMPARE(QRgb(c.projectColors.first()), qRgba(169, 75, 8, 255));
        QCOMPARE(QRgb(c.projectColors.last()), qRgba(221, 212, 208, 255));
        // One counter for each of the 24 project colours; the two lists have to stay the same
        // length.
        QCOMPARE(c.projectColorCounter, QList<QVariant>(ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
        QCOMPARE(c.listBatchSize, 50);
        QCOMPARE(c.databaseFilePath, home + "/.tavix/todoDB");
        QCOMPARE(c.databaseSaveTimeout, 30);
        QCOMPARE(c.syncCertificatePath, home + "/.tavix/cert");
        QCOMPARE(c.syncDeviceName, QString("My Tavix"));
        QCOMPARE(c.weekStartsWith, true);
        QCOMPARE(c.language, 0);
        QCOMPARE(c.actionsList, Config::defaultActionsList());
        QCOMPARE(c.fieldsList, Config::defaultFieldsList());
        QCOMPARE(c.actionsList.size(), 10);
        QCOMPARE(c.firstStart, true);
        QCOMPARE(c.lastAction, 4);
        // These lists default to one empty text, not to an empty list. A change to an empty list
        // would alter what code sees that looks at the size.
        QCOMPARE(c.providersList, QStringList{QString()});
        QCOMPARE(c.emailSendersList, QStringList{QString()});
        QCOMPARE(c.enabledPluginList, QStringList{QString()});
        QCOMPARE(c.defaultEmailPlugin, QString());
        QCOMPARE(c.alarmSoundFileName, home + "/.tavix/ring-ring.ogg");
        QCOMPARE(c.alarmSoundVolume, 100);
        QCOMPARE(c.alarmSoundRepeating, true);
        QCOMPARE(c.alarmSoundType, 0);
        QCOMPARE(toInts(c.alarmIntervals), (QList<int>{60, 300, 600, 900, 1800, 3600, 7200, 21600, 43200,
                                                       86400, 172800, 345600, 604800, 1209600}));
        QCOMPARE(toInts(c.alarmBeforeStartTimes), (QList<int>{21600, 7200, 3600, 900}));
        QCOMPARE(toInts(c.alarmRemindEveryTimes), (QList<int>{1800, 900, 600, 60}));
        QCOMPARE(c.enableDaemon, true);
        QCOMPARE(c.timeZoneOffset, 0);
        // -1 stands apart from the real positions, which start at 0.
        QCOMPARE(c.timeZoneIndex, -1);
        QCOMPARE(c.taskListSortBy, 0);
        QCOMPARE(c.backgroundImagePath(), QString());
        QCOMPARE(c.themeNames, QStringList{"Default"});
        QCOMPARE(c.themePrefixes, QStringList{"Theme"});
        QCOMPARE(c.themeSecThemes, QStringList{QString()});
        QCOMPARE(c.themeCurrentTheme, QString("Default"));
        // Loading only reads: an empty store must still be empty afterwards, and the defaults
        // reach the file with the first save.
        QVERIFY2(store().allKeys().isEmpty(), "load must not write keys");
    }

    void shouldFallBackWhenAnIntIsNotANumber_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        // The page size is the exception among these rows: a word gives 0 here, though the default
        // for a missing key is 50. The other rows fall back on their usual default.
        QTest::newRow("page size becomes 0") << "ListBatchSize" << 0;
        QTest::newRow("last action") << "LastAction" << 4;
        QTest::newRow("zone index") << "TimeZoneIndex" << -1;
        QTest::newRow("save timeout") << "Database/SaveTimeout" << 30;
        QTest::newRow("volume") << "AlarmSoundVolume" << 100;
        QTest::newRow("sort") << "TaskListSortBy" << 0;
    }

    void shouldFallBackWhenAnIntIsNotANumber()
    {
        QFETCH(QString, key);
        QFETCH(int, expected);
        {
            // The inner block ends the QSettings object, so that "abc" is in the file before
            // Config opens it.
            QSettings s = store();
            s.setValue(key, "abc");
        }
        LogCapture log;
        Config c;
        c.load();
        // One line for each damaged key, so that a bad value is neither passed over nor reported
        // twice.
        QCOMPARE(log.count(QString("\"%1\" holds no number").arg(key)), 1);
        // Maps the key of the row to the member it is loaded into. A new row needs an entry here
        // as well, or value() gives 0 whatever was loaded.
        const QMap<QString, int> members{
            {"ListBatchSize", c.listBatchSize},   {"LastAction", c.lastAction},
            {"TimeZoneIndex", c.timeZoneIndex},   {"Database/SaveTimeout", c.databaseSaveTimeout},
            {"AlarmSoundVolume", c.alarmSoundVolume}, {"TaskListSortBy", c.taskListSortBy}};
        QCOMPARE(members.value(key), expected);
    }

    void shouldUseDefaultsForDamagedNumberLists()
    {
        // An unclosed section, words where numbers belong, lists of the wrong length, binary bytes.
        QByteArray content("[General\nAlarmIntervals=60, x\nAlarmBeforeStartTimes=abc\n"
                           "AlarmRemindEveryTimes=60, 60\nProjectColorCounter=1, x\nFieldsList=0.1\n");
        // The length is given because the text holds zero bytes, at which a plain C string would
        // end. The 8 bytes are 0x01, 0xff, two zeros, "zz", "=" and the line end.
        content += QByteArray("\x01\xff\0\0zz=\n", 8);
        writeSettingsFile(content);

        LogCapture log;
        Config c;
        c.load();
        // The four keys stand below a section header without its closing bracket. That they are
        // reported as bad lists shows that they were still read as general settings.
        for (const char* key : {"AlarmIntervals", "AlarmBeforeStartTimes", "AlarmRemindEveryTimes", "ProjectColorCounter"})
            QCOMPARE(log.count(QString("\"%1\" holds no valid list of numbers").arg(key)), 1);
        QVERIFY(log.contains("that are no settings"));
        QCOMPARE(c.alarmIntervals, Config::defaultAlarmIntervals());
        QCOMPARE(toInts(c.alarmBeforeStartTimes), QList<int>({21600, 7200, 3600, 900}));
        // "60, 60" holds valid numbers but two instead of four, so the whole list is replaced and
        // not filled up.
        QCOMPARE(toInts(c.alarmRemindEveryTimes), QList<int>({1800, 900, 600, 60}));
        QCOMPARE(c.projectColorCounter.size(), 24);
        // The file gave a single field for ten actions. The two lists are used in pairs, so
        // loading has to bring them back to the same length.
        QCOMPARE(c.fieldsList.size(), c.actionsList.size());
        QCOMPARE(c.listBatchSize, 50);
    }

    void shouldSetAsideOnlyTheSettingThatCannotBeReadSafely_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key"); // the setting set aside; empty: the whole file
        // A sound line in front of each damaged one: whether its 25 survives tells if only the
        // damaged setting was cut out or the whole file went aside.
        const QByteArray sound("[General]\nListBatchSize=25\n");
        QTest::newRow("list of 2^31 values") << sound + "X=@Variant(" + HugeList + ")\n" << "X";
        QTest::newRow("string list") << sound + "X=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n" << "X";
        QTest::newRow("map") << sound + "X=@Variant(\\0\\0\\0\\b\\x7f\\xff\\xff\\xff)\n" << "X";
        QTest::newRow("list named as a user type")
            << sound + "X=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\rQVariantList\\0\\x7f\\xff\\xff\\xff)\n" << "X";
        QTest::newRow("date-time mark on a list") << sound + "X=@DateTime(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)\n" << "X";
        QTest::newRow("at sign escaped") << sound + "X=\\x40Variant(" + HugeList + ")\n" << "X";
        QTest::newRow("quoted") << sound + "X=\"@Variant(" + HugeList + ")\"\n" << "X";
        QTest::newRow("element of a list") << sound + "X=a, @Variant(" + HugeList + ")\n" << "X";
        QTest::newRow("continued line") << sound + "X=@Vari\\\nant(" + HugeList + ")\n" << "X";
        // The value belongs to a key that Config itself reads, whereas X is unknown to it. Both
        // must be handled before the value is decoded.
        QTest::newRow("own key") << sound + "FirstStart=@Variant(" + HugeList + ")\n" << "FirstStart";
        // Even a section Config has no use for counts, because QSettings parses the whole file and
        // not just the keys asked for.
        QTest::newRow("section never read") << sound + "[Elsewhere]\nX=@Variant(" + HugeList + ")\n" << "Elsewhere/X";
        QTest::newRow("behind a byte-order mark")
            << "\xef\xbb\xbf" + sound + "X=\xef\xbb\xbf@Variant(" + HugeList + ")\n" << "X";
        // Hidden where no value is, it cannot be cut out: the whole file goes aside.
        QTest::newRow("hidden in a key") << sound + "Y@Variant(" + HugeList + ")=1\n" << "";
    }

    // A damaged setting costs only its own line: the file keeps every other value, and
    // the original is kept as "<name>.damaged".
    void shouldSetAsideOnlyTheSettingThatCannotBeReadSafely()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        const QString path = settingsPath();
        writeSettingsFile(content);

        LogCapture log;
        Config c;
        c.load();
        // 25 when only the damaged line was cut out, 50 (the default) when the whole file was set
        // aside.
        QCOMPARE(c.listBatchSize, key.isEmpty() ? 50 : 25);
        // The filters are applied one after the other, so a line counts only if it is an error and
        // names both the settings file and the place where the original is kept.
        const QStringList errors = log.plainLines().filter("ERROR").filter(path).filter(path + ".damaged");
        QCOMPARE(errors.size(), 1);
        if (!key.isEmpty())
            QVERIFY2(errors.first().contains(QStringLiteral("held a value for %1 that cannot be read safely").arg(key)),
                     qPrintable(errors.first()));
        // The kept copy must match byte for byte, damage included, so that nothing the user had is
        // lost.
        QCOMPARE(fileBytes(path + ".damaged"), content);
        // With a named setting the file stays, minus that line. In the row with the empty key
        // nothing is left at the path until the next save.
        QCOMPARE(QFile::exists(path), !key.isEmpty());
        QVERIFY(!fileBytes(path).contains("Variant"));
        // The user hears of it once, with where the file as it was is kept.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(path + ".damaged"), qPrintable(told.first()));
        if (!key.isEmpty())
            QVERIFY2(told.first().contains(QStringLiteral("(%1)").arg(key)), qPrintable(told.first()));

        c.listBatchSize = 30;
        // A save after the repair writes a normal file and must leave the kept original alone,
        // which the last comparison of this case checks.
        QVERIFY(c.save());
        QVERIFY(!fileBytes(path).contains("Variant"));
        Config reread;
        reread.load();
        QCOMPARE(reread.listBatchSize, 30);
        QCOMPARE(fileBytes(path + ".damaged"), content);
    }

    void shouldStayClosedWhileAHostileFileCannotBeMovedAside()
    {
        const QString path = settingsPath();
        const QByteArray content("[General]\nListBatchSize=25\nX=@Variant(" + HugeList + ")\n");
        writeSettingsFile(content);
        // A folder with something in it where the damaged file would go.
        QVERIFY(QDir().mkpath(path + ".damaged/kept"));

        LogCapture log;
        Config c;
        c.load();
        // The file does hold 25, but nothing of it is used as long as the damaged line cannot be
        // dealt with.
        QCOMPARE(c.listBatchSize, 50);
        QVERIFY(log.contains("cannot be moved aside"));
        // Single reads are closed too: the key is in the file, yet an empty text comes back, as
        // for a key that is absent.
        QCOMPARE(c.value("ListBatchSize"), QVariant(QString()));
        // Neither of these two calls may reach the file, since a write would replace the content
        // that could not be kept elsewhere.
        c.setValue("Custom", 1);
        c.saveShortcut("quit", "Ctrl+Q");
        QVERIFY(c.groupKeys("shortcuts").isEmpty());
        QVERIFY(!c.save());
        // Loading, two single writes and a save all met the same obstacle, and the user heard of
        // it once.
        QCOMPARE(told.size(), 1);
        QCOMPARE(fileBytes(path), content);

        // With the obstacle gone the same Config recovers by itself: the next save first moves the
        // damaged file aside and then writes, with no new load in between.
        QVERIFY(QDir(path + ".damaged").removeRecursively());
        c.listBatchSize = 30;
        QVERIFY(c.save());
        QCOMPARE(fileBytes(path + ".damaged"), content);
        Config reread;
        reread.load();
        QCOMPARE(reread.listBatchSize, 30);
    }

    void shouldLeaveAnythingButTheUsersOwnFileAsItIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to another user's file") << "foreign";
        QTest::newRow("above the limit") << "large";
    }

    // Read and written only when it is the user's own regular file, and never waited on;
    // a file far above any real size is set aside unread, like a damaged one.
    void shouldLeaveAnythingButTheUsersOwnFileAsItIs()
    {
        QFETCH(QString, kind);
        const QString path = settingsPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QString foreign = QFileInfo(path).absolutePath() + "/foreign.conf";
        // The "large" row adds 2 << 20 = 2097152 bytes, twice the limit of 1048576 that the log
        // message below names. The other rows add none.
        const QByteArray content = "[General]\nListBatchSize=25\n" + QByteArray(kind == "large" ? 2 << 20 : 0, '#');
        // Twenty loads and saves of the user's own ordinary file, timed beside it: whatever
        // stands at the path costs no more than these.
        QElapsedTimer ordinary;
        // The allowed time is measured on the machine at hand instead of being fixed, so a slow
        // computer gets a longer limit.
        ordinary.start();
        for (int round = 0; round < 20; ++round) {
            writeSettingsFile("[General]\nListBatchSize=25\n");
            Config c;
            c.load();
            c.listBatchSize = 30;
            QVERIFY(c.save());
        }
        const qint64 ordinaryMs = ordinary.elapsed();
        // The timed rounds leave an ordinary file at the path, and it has to go before the pipe or
        // link can take its place.
        QVERIFY(QFile::remove(path));
        if (kind == "pipe") {
            // Opening a pipe for reading normally waits until someone writes to it, and nobody
            // does here. A careless open would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "foreign") {
            QFile file(foreign);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            // Giving a file away needs root, so this row is skipped for other users.
            if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0)
                QSKIP("giving a file to another user takes root");
            QVERIFY(QFile::link(foreign, path));
        } else {
            writeSettingsFile(content);
        }

        QElapsedTimer spent;
        spent.start();
        LogCapture log;
        {
            Config c;
            c.load();
            QCOMPARE(c.listBatchSize, 50);
            c.listBatchSize = 30;
            // Only the oversized file can be moved aside to make room for a new one. The pipe and
            // the link are left where they are, so there the save has to fail.
            QCOMPARE(c.save(), kind == "large");
        }
        QVERIFY2(spent.elapsed() <= ordinaryMs,
                 qPrintable(QStringLiteral("%1 ms against %2 ms for 20 ordinary files").arg(spent.elapsed()).arg(ordinaryMs)));
        QFileInfo info(path);
        QCOMPARE(told.size(), 1);
        if (kind == "large") {
            QVERIFY2(told.first().contains(path + ".damaged"), qPrintable(told.first()));
            QCOMPARE(fileBytes(path + ".damaged"), content);
            QVERIFY(log.contains("is damaged (it is larger than 1048576 bytes)"));
            Config reread;
            reread.load();
            QCOMPARE(reread.listBatchSize, 30);
            return;
        }
        // Nothing may be renamed here: what stands at the path is not the user's own file, so it
        // is not Config's to move.
        QVERIFY(!QFile::exists(path + ".damaged"));
        // Loading and saving both met the obstacle, but just one error line about writing may
        // appear.
        QCOMPARE(log.plainLines().filter("ERROR").filter("could not be written").filter(path).size(), 1);
        if (kind == "pipe") {
            QVERIFY(!info.isFile() && info.exists());
        } else {
            QVERIFY(info.isSymLink());
            QCOMPARE(fileBytes(foreign), content);
            // QFileInfo follows the link for the owner, so this is the owner of the file behind it
            // and still the one set by chown above.
            QCOMPARE(info.ownerId(), 65534u);
        }
    }

    // The second column tells whether the value can be written in a form the loader accepts again.
    // A date-time in UTC or at a fixed offset can, one in a named zone cannot, and neither can a
    // map or a list inside a list.
    void shouldStoreOnlyValuesItCanReadBack_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("storable");
        QTest::newRow("colour") << QVariant(QColor(1, 2, 3)) << true;
        QTest::newRow("date") << QVariant(QDate(2026, 12, 14)) << true;
        QTest::newRow("UTC date-time") << QVariant(QDateTime(QDate(2026, 12, 14), QTime(8, 30), Qt::UTC)) << true;
        QTest::newRow("date-time at an offset")
            << QVariant(QDateTime(QDate(2026, 12, 14), QTime(8, 30), Qt::OffsetFromUTC, 3600)) << true;
        QTest::newRow("rectangle") << QVariant(QRectF(1.5, 2, 3, 4)) << true;
        QTest::newRow("numbers") << QVariant(QVariantList{1, 2, 3}) << true;
        QTest::newRow("texts") << QVariant(QStringList{"a", "@b"}) << true;
        QTest::newRow("date-time in a named zone")
            << QVariant(QDateTime(QDate(2026, 12, 14), QTime(8, 30), QTimeZone("Europe/Berlin"))) << false;
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << false;
        QTest::newRow("list in a list") << QVariant(QVariantList{QVariantList{1}, 2}) << false;
    }

    void shouldStoreOnlyValuesItCanReadBack()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, storable);
        LogCapture log;
        {
            Config c;
            c.load();
            c.setValue("Probe", value);
            // Written out inside the block, so that the Config below reads from the file and not
            // from values still held in memory.
            c.sync();
        }
        // A refused value must be logged with its key; a stored one must not cause the message.
        QCOMPARE(log.contains("\"Probe\" cannot hold a value"), !storable);
        Config reread;
        reread.load();
        // What Config writes must never look damaged to Config itself, or the next start would set
        // its own file aside.
        QVERIFY(!QFile::exists(settingsPath() + ".damaged"));
        if (storable)
            QCOMPARE(reread.value("Probe"), value);
        else
            QCOMPARE(reread.value("Probe"), QVariant(QString()));
    }

    // The "rejected" column tells whether a log line is expected. It matters where the default and
    // the stored value could be taken for each other, as a silent fallback would otherwise pass.
    void shouldKeepTheDefaultOfAWrongTypedValue_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("rejected");
        const QString home = QDir::homePath();
        QTest::newRow("list for a path") << QByteArray("[Database]\nFilePath=a, b\n") << "Database/FilePath"
                                         << QVariant(home + "/.tavix/todoDB") << true;
        QTest::newRow("bytes for a theme") << QByteArray("[General]\nThemeCurrentTheme=@ByteArray(Night)\n")
                                           << "ThemeCurrentTheme" << QVariant("Default") << true;
        // QSettings writes an empty list as @Invalid(). For a name that is the wrong type and the
        // default stays; in the "empty list" row below the same text is a valid value for a list.
        QTest::newRow("empty list for a name") << QByteArray("[Sync]\nDeviceName=@Invalid()\n") << "Sync/DeviceName"
                                               << QVariant("My Tavix") << true;
        QTest::newRow("word for a flag") << QByteArray("[General]\nFirstStart=maybe\n") << "FirstStart"
                                         << QVariant(true) << true;
        // An empty text is not taken for false; the flag keeps its default of true.
        QTest::newRow("nothing for a flag") << QByteArray("[General]\nWeekStartsWith=\n") << "WeekStartsWith"
                                            << QVariant(true) << true;
        QTest::newRow("list for a flag") << QByteArray("[General]\nEnableDaemon=false, true\n") << "EnableDaemon"
                                         << QVariant(true) << true;
        QTest::newRow("rectangle for names") << QByteArray("[General]\nThemeNames=@Rect(1 2 3 4)\n") << "ThemeNames"
                                             << QVariant(QStringList{"Default"}) << true;
        QTest::newRow("word for a number") << QByteArray("[General]\nLanguage=English\n") << "Language"
                                           << QVariant(0) << true;
        // QSettings stores a list of one text like a plain text, so a single name must be accepted
        // as a list and not rejected.
        QTest::newRow("one name") << QByteArray("[General]\nThemeNames=Night\n") << "ThemeNames"
                                  << QVariant(QStringList{"Night"}) << false;
        QTest::newRow("empty list") << QByteArray("[General]\nEnabledPluginList=@Invalid()\n") << "EnabledPluginList"
                                    << QVariant(QStringList()) << false;
        // Digits are accepted for flags, unlike the word "maybe" above.
        QTest::newRow("zero for false") << QByteArray("[General]\nFirstStart=0\n") << "FirstStart"
                                        << QVariant(false) << false;
        QTest::newRow("false") << QByteArray("[General]\nWeekStartsWith=false\n") << "WeekStartsWith"
                               << QVariant(false) << false;
        // The quotes make the comma part of the text. Without them QSettings would read a list of
        // two, as in the first row.
        QTest::newRow("quoted text with a comma") << QByteArray("[Sync]\nDeviceName=\"Pocket, mine\"\n")
                                                  << "Sync/DeviceName" << QVariant("Pocket, mine") << false;
    }

    void shouldKeepTheDefaultOfAWrongTypedValue()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QFETCH(bool, rejected);
        writeSettingsFile(content);
        // Looks the member up by its key, so that one body serves all rows. It takes the Config as
        // an argument because it is used for the reread one too.
        const auto member = [&key](const Config& c) {
            const QVariantMap members{{"Database/FilePath", c.databaseFilePath},
                                      {"ThemeCurrentTheme", c.themeCurrentTheme},
                                      {"Sync/DeviceName", c.syncDeviceName},
                                      {"FirstStart", c.firstStart},
                                      {"WeekStartsWith", c.weekStartsWith},
                                      {"EnableDaemon", c.enableDaemon},
                                      {"ThemeNames", c.themeNames},
                                      {"Language", c.language},
                                      {"EnabledPluginList", c.enabledPluginList}};
            return members.value(key);
        };

        LogCapture log;
        Config c;
        c.load();
        QCOMPARE(member(c), expected);
        // "holds no" is the beginning shared by the different messages for numbers, flags, texts
        // and lists, followed by the type that was expected.
        QCOMPARE(log.count(QString("\"%1\" holds no").arg(key)), rejected ? 1 : 0);

        // Saving writes the value the program uses, not the damage.
        QVERIFY(c.save());
        Config reread;
        reread.load();
        QCOMPARE(member(reread), expected);
        // The capture has been running since the first load, so the count must not have grown: the
        // saved file gives the second load nothing to complain about.
        QCOMPARE(log.count(QString("\"%1\" holds no").arg(key)), rejected ? 1 : 0);
    }

    void shouldLogStrayBytesAndSaveOnlyItsOwnKeys()
    {
        const QString path = settingsPath();
        QByteArray content("[General]\nListBatchSize=25\nForeign=1\n");
        content += QByteArray("\x01\xff\0\0zz=3\n", 9);
        content += "words without a value\n";
        content += "[shortcuts]\nnewTask=Ctrl+T\n[Broken\nAlso=1\n";
        writeSettingsFile(content);

        LogCapture log;
        Config c;
        c.load();
        QCOMPARE(c.listBatchSize, 25);
        QCOMPARE(c.shortcut("newTask"), QKeySequence("Ctrl+T"));
        const QString report = path + " holds 3 lines that are no settings, the first at line 4";
        QCOMPARE(log.count(report), 1);
        // Loading the same unchanged file again must not repeat the report.
        c.load();
        QCOMPARE(log.count(report), 1);

        // Saving keeps the keys Config knows and the user's shortcuts, and drops the rest,
        // well-formed or not.
        QVERIFY(c.save());
        const QByteArray written = fileBytes(path);
        for (const char* gone : {"Foreign", "zz", "words", "Broken", "Also"})
            QVERIFY2(!written.contains(gone), gone);
        QVERIFY(written.contains("newTask=Ctrl+T"));
        QVERIFY(written.contains("ListBatchSize=25"));
        // No control characters but line ends may be left. The cast is needed because a plain char
        // can be negative, and 0xff would then count as below 0x20.
        for (const char byte : written)
            QVERIFY(uchar(byte) >= 0x20 || byte == '\n');

        log.clear();
        Config reread;
        reread.load();
        QVERIFY2(log.plainLines().isEmpty(), qPrintable(log.plainLines().join('\n')));
    }

    // The BannerAds group is the exception to dropping unknown keys: it survives a save although
    // Config has no members for it, while "Foreign" in the general section goes.
    void shouldKeepTheBannerFrameworkSettingsWhenSaving()
    {
        const QString path = settingsPath();
        writeSettingsFile("[General]\nForeign=1\n[BannerAds]\nHost=127.0.0.1\nPort=4443\n");
        Config c;
        c.load();
        QVERIFY(c.save());
        QSettings written(path, QSettings::IniFormat);
        written.beginGroup("BannerAds");
        QCOMPARE(written.childKeys(), (QStringList{"Host", "Port"}));
        QCOMPARE(written.value("Host").toString(), QString("127.0.0.1"));
        QCOMPARE(written.value("Port").toString(), QString("4443"));
        written.endGroup();
        QVERIFY(!written.contains("Foreign"));
    }

    void shouldCleanAFileOfRandomBytes()
    {
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator random(15);
        QByteArray noise(8192, Qt::Uninitialized);
        for (char& byte : noise)
            byte = char(random.bounded(256));
        // The shortcut stands in front of the noise, where it can still be read. It is the one
        // thing that must survive.
        writeSettingsFile("[shortcuts]\nquit=Ctrl+Q\n" + noise);

        LogCapture log;
        Config c;
        c.load();
        QVERIFY(log.contains("that are no settings"));
        QVERIFY(c.save());
        const QByteArray written = fileBytes(settingsPath());
        log.clear();
        Config reread;
        reread.load();
        QVERIFY2(log.plainLines().isEmpty(), qPrintable(log.plainLines().join('\n')));

        // What is left is exactly what a fresh store with the same shortcut holds.
        QVERIFY(QFile::remove(settingsPath()));
        Config fresh;
        fresh.load();
        fresh.saveShortcut("quit", "Ctrl+Q");
        QVERIFY(fresh.save());
        // Equal bytes prove more than a search for known rubbish could: nothing of the noise got
        // through under whatever name.
        QCOMPARE(written, fileBytes(settingsPath()));
    }

    // The first four rows fail while writing. The last one fails earlier, when the damaged file
    // cannot be moved aside, and so has its own messages.
    void shouldTellAFailedSaveOnceWhileItLasts_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a folder in its place") << "folder" << "could not be written" << "cannot be written";
        QTest::newRow("its folder is a file") << "parent" << "could not be written" << "cannot be written";
        QTest::newRow("a read-only file") << "read-only" << "could not be written" << "cannot be written";
        QTest::newRow("a read-only folder") << "read-only folder" << "could not be written" << "cannot be written";
        QTest::newRow("a damaged file that cannot be moved aside")
            << "damaged" << "cannot be moved aside" << "cannot be moved aside";
    }

    // Saved again and again while something keeps the settings from their file: the user is
    // shown it once and it is logged once; the save that works again is told once too.
    void shouldTellAFailedSaveOnceWhileItLasts()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, logged);
        QFETCH(QString, shown);
        const QString path = settingsPath();
        const QString folder = QFileInfo(path).absolutePath();
        // Loaded before the obstacle is set up, so that it is the saves that run into it.
        Config c;
        c.load();
        if (obstacle == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (obstacle == "parent") {
            QVERIFY(QDir(folder).removeRecursively());
            // Opening creates an empty file with the folder's name, and it is closed at the end of
            // the branch. No path below it can then exist.
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (obstacle == "damaged") {
            writeSettingsFile("[General]\nX=@Variant(" + HugeList + ")\n");
            // A folder with something in it where the damaged file would go.
            QVERIFY(QDir().mkpath(path + ".damaged/kept"));
        } else {
            writeSettingsFile("[General]\nListBatchSize=25\n");
            const QString readOnly = obstacle == "read-only" ? path : folder;
            // The execute bit stays, since a folder without it could not even be entered and would
            // fail for another reason than being read-only.
            QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
            // Root may write in spite of the permissions, so there would be no obstacle at all.
            if (QFileInfo(readOnly).isWritable())
                QSKIP("File permissions do not bind this user");
        }

        LogCapture log;
        for (int save = 0; save < 5; ++save) {
            // Each round asks for another value, from 7 up to 11, so no save can be left out for
            // want of a change.
            c.listBatchSize = 7 + save;
            QVERIFY(!c.save());
            // A single value is written at once, or not at all.
            c.setValue("Extra/Key", save);
        }
        QCOMPARE(log.plainLines().filter("ERROR").filter(logged).filter(path).size(), 1);
        // Ten attempts, five saves and five single values, lead to one message for the user.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(shown) && told.first().contains(path), qPrintable(told.first()));

        // Once the obstacle is gone the next save succeeds, and says so once.
        if (obstacle == "folder") {
            QVERIFY(QDir(path).removeRecursively());
        } else if (obstacle == "parent") {
            QVERIFY(QFile::remove(folder));
        } else if (obstacle == "damaged") {
            QVERIFY(QDir(path + ".damaged").removeRecursively());
        } else {
            QVERIFY(QFile::setPermissions(obstacle == "read-only" ? path : folder,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // Saved twice, because the good news must be told on the first success only.
        QVERIFY(c.save());
        QVERIFY(c.save());
        QCOMPARE(log.count("Tavix saves its settings again."), 1);
        // The first entry is the failure message checked above, so it is skipped here.
        QCOMPARE(told.mid(1).filter("Tavix saves its settings again.").size(), 1);
        Config reread;
        reread.load();
        // 7 + 4 = 11, the value of the last failed round. Failed saves lose nothing, as the
        // members keep their values until a save works.
        QCOMPARE(reread.listBatchSize, 11);
    }

    // The "saved" column splits the rows: a leftover lock may be cleared and the save succeeds,
    // while anything else at the lock's path must stay and the save is refused.
    void shouldNeverWaitOnTheSettingsLock_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("saved");
        QTest::newRow("nothing") << "none" << true;
        QTest::newRow("lock of an ended process") << "dead lock" << true;
        QTest::newRow("old file that holds no lock") << "stale file" << true;
        QTest::newRow("pipe") << "pipe" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("dangling link") << "dangling link" << false;
        QTest::newRow("link to a device") << "device link" << false;
        QTest::newRow("second name of another file") << "hard link" << false;
    }

    // QSettings would wait at its lock for ever (a pipe, a folder, a link) or 30 s (a file
    // that holds no lock): a save either clears a stale lock and writes, or leaves the
    // node as it is, writes nothing and says so once; the values wait for the next save.
    void shouldNeverWaitOnTheSettingsLock()
    {
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        writeSettingsFile("[General]\nListBatchSize=25\n");
        const QString lock = settingsPath() + ".lock";
        // The refusal is told once while it lasts: the case before ended with its node gone.
        QVERIFY(SettingsLock(settingsPath()).mayWrite());
        const QString other = QFileInfo(settingsPath()).absolutePath() + "/other";
        const QByteArray name = QFile::encodeName(lock);
        if (kind == "dead lock" || kind == "stale file") {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A process id that no process has (above the kernel's largest).
            file.write(kind == "dead lock" ? "4194305\nTavix\n" + QSysInfo::machineHostName().toUtf8() + "\n"
                                           : QByteArray("left by something else\n"));
            // Written out first: the bytes a close wrote would make the file new again.
            QVERIFY(file.flush());
            // Set back by an hour, far beyond the 30 s after which a lock counts as old. The check
            // below makes sure that the file system took the time.
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
            file.close();
            QVERIFY(QFileInfo(lock).lastModified().secsTo(QDateTime::currentDateTime()) > 1800);
        } else if (kind == "pipe") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(lock));
        } else if (kind == "dangling link") {
            QVERIFY(QFile::link(other, lock));
        } else if (kind == "device link") {
            QVERIFY(QFile::link("/dev/zero", lock));
        } else if (kind == "hard link") {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("another file\n");
            file.close();
            // A second name for the same file: clearing or writing the lock would touch the other
            // file as well.
            QCOMPARE(::link(QFile::encodeName(other).constData(), name.constData()), 0);
        }
        struct stat before = {};
        // lstat() looks at a link itself and not at its target, so the dangling link and the
        // device link are recorded as links.
        const bool present = ::lstat(name.constData(), &before) == 0;

        QElapsedTimer spent;
        spent.start();
        LogCapture log;
        {
            Config c;
            c.load();
            c.listBatchSize = 30;
            QCOMPARE(c.save(), saved);
            // The second save must end like the first. A refusal may not turn into a write on
            // repetition, nor be logged again.
            QCOMPARE(c.save(), saved);
            // Single values and shortcuts are written at once, or not at all.
            c.setValue("Extra/Key", "extra");
            c.saveShortcut("Quit", QString("Ctrl+Q"));
            // Runs what the two calls above may have left to the event loop while the clock is
            // still running, so a wait hidden there counts too.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // Far below the 30 s that QSettings waits before it takes a file for a stale lock.
        QVERIFY2(spent.elapsed() < 15000, qPrintable(QString::number(spent.elapsed())));
        QSettings reread(settingsPath(), QSettings::IniFormat);
        // The file is read without Config, to see what was really written: 30 after a save, the
        // original 25 after a refusal.
        QCOMPARE(reread.value("ListBatchSize").toInt(), saved ? 30 : 25);
        QCOMPARE(reread.value("Extra/Key").toString(), saved ? QString("extra") : QString());
        const QStringList refusals = log.plainLines().filter("is the settings' lock file");
        struct stat after = {};
        if (saved) {
            QVERIFY(refusals.isEmpty());
            // exists() follows links and gives false for a dangling one, so the link itself has to
            // be asked for separately.
            QVERIFY(!QFileInfo::exists(lock) && !QFileInfo(lock).isSymLink());
            return;
        }
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(lock), qPrintable(refusals.first()));
        QVERIFY(present && ::lstat(name.constData(), &after) == 0);
        // The same type and permissions, inode and number of names mean that it is still the very
        // same node, not one removed and made again.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, before.st_nlink);
    }

    void shouldAppendMissingDefaultActionsAtTheEnd_data()
    {
        QTest::addColumn<QString>("firstAction");
        QTest::newRow("reworded") << "Phone";
        // The comparison with the defaults minds the case: "call" is taken as the user's own
        // action, and "Call" is added next to it.
        QTest::newRow("lower case") << "call";
    }

    void shouldAppendMissingDefaultActionsAtTheEnd()
    {
        QFETCH(QString, firstAction);
        QStringList actions = Config::defaultActionsList();
        QStringList fields = Config::defaultFieldsList();
        actions[0] = firstAction;
        // Changed along with the action, so that the case can tell whether the two lists are still
        // paired after the addition.
        fields[0] = "0.4";
        {
            QSettings s = store();
            s.setValue("ActionsList", actions);
            s.setValue("FieldsList", fields);
        }
        Config c;
        c.load();
        // Ten stored actions, one of them no default any more, plus the missing "Call" make 11.
        // Adding at the end keeps the positions of the existing ones.
        QCOMPARE(c.actionsList.size(), 11);
        QCOMPARE(c.actionsList.first(), firstAction);
        QCOMPARE(c.actionsList.last(), QString("Call"));
        QCOMPARE(c.fieldsList.first(), QString("0.4"));
        // The added action brings its own fields to the same position in the other list, while the
        // user's "0.4" stays with the first action.
        QCOMPARE(c.fieldsList.last(), QString("0.1.2"));
    }

    void shouldAddOnlyNewNonZeroIntervalsInOrder()
    {
        Config c;
        c.load();
        QVERIFY(!c.addAlarmInterval(0));
        // 300 is among the 14 defaults already; 0 is refused above because it would be no interval
        // at all.
        QVERIFY(!c.addAlarmInterval(300));
        QCOMPARE(c.alarmIntervals.size(), 14);

        QVERIFY(c.addAlarmInterval(120));
        // 120 goes in between 60 and 300, so the list is in order at once and not only after a
        // save.
        QCOMPARE(toInts(c.alarmIntervals.mid(0, 3)), (QList<int>{60, 120, 300}));

        // Values read back from the store are texts; they still count as duplicates.
        c.alarmIntervals = {QVariant("60"), QVariant("600")};
        QVERIFY(!c.addAlarmInterval(60));
        QVERIFY(c.addAlarmInterval(30));
        QCOMPARE(toInts(c.alarmIntervals), (QList<int>{30, 60, 600}));

        // With no entry to compare with, the new interval simply becomes the first one.
        c.alarmIntervals.clear();
        QVERIFY(c.addAlarmInterval(45));
        QCOMPARE(toInts(c.alarmIntervals), QList<int>{45});
    }

    void shouldMoveLevelsOfARemovedInterval()
    {
        Config c;
        c.load();
        QVERIFY(!c.removeAlarmInterval(-1));
        // The 14 defaults have the positions 0 to 13, so 14 is the first one past the end.
        QVERIFY(!c.removeAlarmInterval(14));

        QCOMPARE(c.alarmIntervals.at(5).toInt(), 3600);
        QVERIFY(c.removeAlarmInterval(5));
        QCOMPARE(c.alarmIntervals.size(), 13);
        QVERIFY(!c.alarmIntervals.contains(3600));
        // The levels refer to intervals by value. The one that stood at 3600 moves to 7200, the
        // next longer interval, even though another level holds that value already.
        QCOMPARE(toInts(c.alarmBeforeStartTimes), (QList<int>{21600, 7200, 7200, 900}));
        QCOMPARE(toInts(c.alarmRemindEveryTimes), (QList<int>{1800, 900, 600, 60}));

        // The longest interval has no longer neighbour: its levels move to the next shorter one.
        c.alarmIntervals = ints({600, 900, 21600});
        QVERIFY(c.removeAlarmInterval(2));
        // Removing 21600 leaves 900 as the longest. Only the level that held 21600 changes; both
        // at 7200 stay, although the shortened list no longer contains that value.
        QCOMPARE(toInts(c.alarmBeforeStartTimes), (QList<int>{900, 7200, 7200, 900}));

        c.alarmIntervals = ints({600});
        // The last interval cannot be removed, as no neighbour would be left for its levels to
        // move to.
        QVERIFY(!c.removeAlarmInterval(0));
        QCOMPARE(c.alarmIntervals.size(), 1);
    }

    void shouldSaveIntervalsInAscendingOrder()
    {
        Config c;
        c.load();
        // A text at the wrong position. The order must be by number: compared as texts, "300"
        // would come before "60".
        c.alarmIntervals.insert(5, QVariant("30"));
        c.save();
        // Saving also sorts the list in memory, so positions a caller noted before the save may no
        // longer fit.
        QCOMPARE(c.alarmIntervals.first().toInt(), 30);
        Config reread;
        reread.load();
        QCOMPARE(toInts(reread.alarmIntervals).mid(0, 3), (QList<int>{30, 60, 300}));
        QList<int> sorted = toInts(reread.alarmIntervals);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(toInts(reread.alarmIntervals), sorted);
    }

    // The saved values differ from the defaults, so a setting that was not written or not read
    // would show its default and fail.
    void shouldReadBackWhatItSaved()
    {
        {
            Config c;
            c.load();
            c.listBatchSize = 25;
            c.weekStartsWith = false;
            c.firstStart = false;
            c.enableDaemon = false;
            c.alarmSoundVolume = 2;
            c.alarmSoundType = 1;
            c.timeZoneIndex = 7;
            c.timeZoneOffset = -3600;
            c.taskListSortBy = 5;
            c.enabledPluginList = QStringList{"libDialLauncher.so", "libMailLauncher.so"};
            c.syncDeviceName = "Pocket";
            // One counter within the list is changed, to check that its position survives as well
            // as its value.
            c.projectColorCounter[3] = 2;
            c.save();
        }
        Config c;
        c.load();
        QCOMPARE(c.listBatchSize, 25);
        QCOMPARE(c.weekStartsWith, false);
        QCOMPARE(c.firstStart, false);
        QCOMPARE(c.enableDaemon, false);
        QCOMPARE(c.alarmSoundVolume, 2);
        QCOMPARE(c.alarmSoundType, 1);
        QCOMPARE(c.timeZoneIndex, 7);
        QCOMPARE(c.timeZoneOffset, -3600);
        QCOMPARE(c.taskListSortBy, 5);
        QCOMPARE(c.enabledPluginList, (QStringList{"libDialLauncher.so", "libMailLauncher.so"}));
        QCOMPARE(c.syncDeviceName, QString("Pocket"));
        QCOMPARE(c.projectColorCounter.at(3).toInt(), 2);
        QCOMPARE(c.actionsList, Config::defaultActionsList());
        // Read past Config, to make sure that the flag stands in the file under this very key.
        QCOMPARE(store().value("EnableDaemon").toBool(), false);
    }

    void shouldWriteTheThemeTableOfTheEngine()
    {
        FakeThemes themes;
        // The fields of an entry are name, prefix and secondary theme. Each is written to a list
        // of its own, and the lists belong together by position.
        themes.entries = {{"Default", "Theme", QString()}, {"Night", "NightTheme", "Default"}};
        themes.current = "Night";
        // The source refers to the local table, so it must be taken away before this case returns.
        // The last line does that, and init() does it again should a check fail earlier.
        Config::setThemeTableSource([&themes] { return &themes; });
        Config c;
        c.load();
        c.save();
        QSettings s = store();
        QCOMPARE(s.value("ThemeNames").toStringList(), (QStringList{"Default", "Night"}));
        QCOMPARE(s.value("ThemePrefixes").toStringList(), (QStringList{"Theme", "NightTheme"}));
        QCOMPARE(s.value("ThemeSecThemes").toStringList(), (QStringList{QString(), "Default"}));
        QCOMPARE(s.value("ThemeCurrentTheme").toString(), QString("Night"));

        // A stored choice that names no theme is kept rather than blanked.
        themes.current = QString();
        // The engine has no current theme now, so the member decides what is saved.
        c.themeCurrentTheme = "Lost";
        c.save();
        QCOMPARE(store().value("ThemeCurrentTheme").toString(), QString("Lost"));
        Config::setThemeTableSource(nullptr);
    }

    void shouldLoadTheBackgroundPictureOrTheBuiltInOne()
    {
        // Taken through QPixmap like the pictures it is compared with, so both have gone through
        // the same conversion.
        const QImage builtIn = QPixmap(":/Theme/DefaultBackground").toImage();
        QVERIFY(!builtIn.isNull());

        Config c;
        c.load();
        c.setBackgroundImagePath(QString());
        QCOMPARE(c.backgroundPixmap().toImage(), builtIn);

        QTemporaryDir dir;
        const QString picture = dir.filePath("back.png");
        QImage image(6, 3, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(picture, "PNG"));
        c.setBackgroundImagePath(picture);
        // The path is in the store without a call to save(), so setting it writes it at once.
        QCOMPARE(store().value("Theme/BackgroundImagePath").toString(), picture);
        QCOMPARE(c.backgroundPixmap().size(), QSize(6, 3));

        c.setBackgroundImagePath(dir.filePath("missing.png"));
        // A path to a missing file falls back on the built-in picture; the stored path is not
        // needed to be valid.
        QCOMPARE(c.backgroundPixmap().toImage(), builtIn);

        const QString broken = dir.filePath("broken.png");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        LogCapture log;
        c.setBackgroundImagePath(broken);
        QCOMPARE(c.backgroundPixmap().toImage(), builtIn);
        // Asked for twice on purpose: the log line below may appear once, not on each drawing.
        QCOMPARE(c.backgroundPixmap().toImage(), builtIn);
        QCOMPARE(log.count("cannot be decoded; the default background is drawn"), 1);

        // Mended on disk: read again only once the path is set again.
        QVERIFY(image.save(broken, "PNG"));
        // The file is a good picture by now, but the failed attempt is remembered for this path.
        QCOMPARE(c.backgroundPixmap().toImage(), builtIn);
        c.setBackgroundImagePath(broken);
        QCOMPARE(c.backgroundPixmap().size(), QSize(6, 3));
        QCOMPARE(log.count("cannot be decoded; the default background is drawn"), 1);
    }

    void shouldKeepShortcutsInTheirGroup()
    {
        Config c;
        QAction action;
        action.setShortcut(QKeySequence("Ctrl+N"));
        // Nothing is stored under this name yet, so the action keeps the shortcut it came with
        // instead of losing it.
        c.loadShortcut(&action, "newTask");
        QCOMPARE(action.shortcut(), QKeySequence("Ctrl+N"));

        c.saveShortcut("newTask", QKeySequence("Ctrl+T"));
        c.saveShortcut("quit", "ctrl+q");
        QCOMPARE(c.groupKeys("shortcuts"), (QStringList{"newTask", "quit"}));
        // Saved as the text "ctrl+q" and read back as a key sequence, so the spelling does not
        // matter.
        QCOMPARE(c.shortcut("quit"), QKeySequence("Ctrl+Q"));
        c.loadShortcut(&action, "newTask");
        QCOMPARE(action.shortcut(), QKeySequence("Ctrl+T"));
        // Saving drops unknown keys but has to keep this group, whose names Config cannot know
        // beforehand.
        QVERIFY(c.save());
        QCOMPARE(c.groupKeys("shortcuts"), (QStringList{"newTask", "quit"}));

        c.saveShortcut(QString(), "Ctrl+X");
        c.clearShortcuts();
        QVERIFY(c.groupKeys("shortcuts").isEmpty());
        QCOMPARE(c.shortcut(QString()), QKeySequence());
    }

    void shouldHandOutTheLeastUsedColour()
    {
        Config c;
        c.load();
        c.projectColorCounter[0] = 1;
        c.projectColorCounter[2] = 1;
        // Colours 0 and 2 are in use once, so 1 is the first with a count of 0. Taking it raises
        // its count to 1, which makes 3 the next free one.
        QCOMPARE(c.takeProjectColorIndex(), 1);
        QCOMPARE(c.takeProjectColorIndex(), 3);
        QCOMPARE(c.projectColorCounter.at(1).toInt(), 1);
        c.projectColorCounter.clear();
        // An empty counter list must not lead to an access past its end; the first colour is
        // handed out.
        QCOMPARE(c.takeProjectColorIndex(), 0);
    }

    void shouldIgnoreNullKeys()
    {
        Config c;
        // A null key is ignored on writing and gives an empty text on reading, the same as an
        // absent key, so callers need no check of their own.
        c.setValue(QString(), 5);
        c.setValue("Custom", 5);
        QCOMPARE(c.value("Custom").toInt(), 5);
        QCOMPARE(c.value(QString()), QVariant(QString()));
        QCOMPARE(c.value("Absent"), QVariant(QString()));
    }
};

QTEST_MAIN(ConfigTest)
#include "configtest.moc"
