#include "Config.h"
#include "LogCapture.h"
#include "Paths.h"
#include "ThemeTableSource.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QList<QVariant> ints(std::initializer_list<int> values)
{
    QList<QVariant> list;
    for (int v : values)
        list.append(v);
    return list;
}

QList<int> toInts(const QList<QVariant>& list)
{
    QList<int> result;
    for (const QVariant& v : list)
        result.append(v.toInt());
    return result;
}

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dravmoor", "Tavix");
}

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

private slots:
    void init()
    {
        QSettings s = store();
        s.clear();
        s.sync();
        Config::setThemeTableSource(nullptr);
    }

    void shouldGiveEveryDefaultForAnEmptyStore()
    {
        Config c;
        c.load();
        const QString home = QDir::homePath();
        QCOMPARE(c.configVersion, QString("1.0.1"));
        QCOMPARE(c.projectColors.size(), 24);
        QCOMPARE(QRgb(c.projectColors.first()), qRgba(169, 75, 8, 255));
        QCOMPARE(QRgb(c.projectColors.last()), qRgba(221, 212, 208, 255));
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
        QCOMPARE(c.timeZoneIndex, -1);
        QCOMPARE(c.taskListSortBy, 0);
        QCOMPARE(c.backgroundImagePath(), QString());
        QCOMPARE(c.themeNames, QStringList{"Default"});
        QCOMPARE(c.themePrefixes, QStringList{"Theme"});
        QCOMPARE(c.themeSecThemes, QStringList{QString()});
        QCOMPARE(c.themeCurrentTheme, QString("Default"));
        QVERIFY2(store().allKeys().isEmpty(), "load must not write keys");
    }

    void shouldFallBackWhenAnIntIsNotANumber_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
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
            QSettings s = store();
            s.setValue(key, "abc");
        }
        Config c;
        c.load();
        const QMap<QString, int> members{
            {"ListBatchSize", c.listBatchSize},   {"LastAction", c.lastAction},
            {"TimeZoneIndex", c.timeZoneIndex},   {"Database/SaveTimeout", c.databaseSaveTimeout},
            {"AlarmSoundVolume", c.alarmSoundVolume}, {"TaskListSortBy", c.taskListSortBy}};
        QCOMPARE(members.value(key), expected);
    }

    void shouldLogAndUseDefaultsForADamagedFile()
    {
        const QString path = store().fileName();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An unclosed section, an undecodable value, words where numbers belong, binary bytes.
        file.write("[General\nAlarmIntervals=@Variant(\\0\\0\\0\\x7fgarbage)\nAlarmBeforeStartTimes=abc\n"
                   "AlarmRemindEveryTimes=60, 60\nProjectColorCounter=1, x\nFieldsList=0.1\n");
        file.write(QByteArray("\x01\xff\0\0zz=", 7));
        file.close();

        LogCapture log;
        Config c;
        c.load();
        QVERIFY(log.plainLines().join('\n').contains("is damaged"));
        QCOMPARE(c.alarmIntervals, Config::defaultAlarmIntervals());
        QCOMPARE(toInts(c.alarmBeforeStartTimes), QList<int>({21600, 7200, 3600, 900}));
        QCOMPARE(toInts(c.alarmRemindEveryTimes), QList<int>({1800, 900, 600, 60}));
        QCOMPARE(c.projectColorCounter.size(), 24);
        QCOMPARE(c.fieldsList.size(), c.actionsList.size());
        QCOMPARE(c.listBatchSize, 50);
    }

    void shouldAppendMissingDefaultActionsAtTheEnd_data()
    {
        QTest::addColumn<QString>("firstAction");
        QTest::newRow("reworded") << "Phone";
        QTest::newRow("lower case") << "call";
    }

    void shouldAppendMissingDefaultActionsAtTheEnd()
    {
        QFETCH(QString, firstAction);
        QStringList actions = Config::defaultActionsList();
        QStringList fields = Config::defaultFieldsList();
        actions[0] = firstAction;
        fields[0] = "0.4";
        {
            QSettings s = store();
            s.setValue("ActionsList", actions);
            s.setValue("FieldsList", fields);
        }
        Config c;
        c.load();
        QCOMPARE(c.actionsList.size(), 11);
        QCOMPARE(c.actionsList.first(), firstAction);
        QCOMPARE(c.actionsList.last(), QString("Call"));
        QCOMPARE(c.fieldsList.first(), QString("0.4"));
        QCOMPARE(c.fieldsList.last(), QString("0.1.2"));
    }

    void shouldAddOnlyNewNonZeroIntervalsInOrder()
    {
        Config c;
        c.load();
        QVERIFY(!c.addAlarmInterval(0));
        QVERIFY(!c.addAlarmInterval(300));
        QCOMPARE(c.alarmIntervals.size(), 14);

        QVERIFY(c.addAlarmInterval(120));
        QCOMPARE(toInts(c.alarmIntervals.mid(0, 3)), (QList<int>{60, 120, 300}));

        // Values read back from the store are texts; they still count as duplicates.
        c.alarmIntervals = {QVariant("60"), QVariant("600")};
        QVERIFY(!c.addAlarmInterval(60));
        QVERIFY(c.addAlarmInterval(30));
        QCOMPARE(toInts(c.alarmIntervals), (QList<int>{30, 60, 600}));

        c.alarmIntervals.clear();
        QVERIFY(c.addAlarmInterval(45));
        QCOMPARE(toInts(c.alarmIntervals), QList<int>{45});
    }

    void shouldMoveLevelsOfARemovedInterval()
    {
        Config c;
        c.load();
        QVERIFY(!c.removeAlarmInterval(-1));
        QVERIFY(!c.removeAlarmInterval(14));

        QCOMPARE(c.alarmIntervals.at(5).toInt(), 3600);
        QVERIFY(c.removeAlarmInterval(5));
        QCOMPARE(c.alarmIntervals.size(), 13);
        QVERIFY(!c.alarmIntervals.contains(3600));
        QCOMPARE(toInts(c.alarmBeforeStartTimes), (QList<int>{21600, 7200, 7200, 900}));
        QCOMPARE(toInts(c.alarmRemindEveryTimes), (QList<int>{1800, 900, 600, 60}));

        // The longest interval has no longer neighbour: its levels move to the next shorter one.
        c.alarmIntervals = ints({600, 900, 21600});
        QVERIFY(c.removeAlarmInterval(2));
        QCOMPARE(toInts(c.alarmBeforeStartTimes), (QList<int>{900, 7200, 7200, 900}));

        c.alarmIntervals = ints({600});
        QVERIFY(!c.removeAlarmInterval(0));
        QCOMPARE(c.alarmIntervals.size(), 1);
    }

    void shouldSaveIntervalsInAscendingOrder()
    {
        Config c;
        c.load();
        c.alarmIntervals.insert(5, QVariant("30"));
        c.save();
        QCOMPARE(c.alarmIntervals.first().toInt(), 30);
        Config reread;
        reread.load();
        QCOMPARE(toInts(reread.alarmIntervals).mid(0, 3), (QList<int>{30, 60, 300}));
        QList<int> sorted = toInts(reread.alarmIntervals);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(toInts(reread.alarmIntervals), sorted);
    }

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
        QCOMPARE(store().value("EnableDaemon").toBool(), false);
    }

    void shouldWriteTheThemeTableOfTheEngine()
    {
        FakeThemes themes;
        themes.entries = {{"Default", "Theme", QString()}, {"Night", "NightTheme", "Default"}};
        themes.current = "Night";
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
        c.themeCurrentTheme = "Lost";
        c.save();
        QCOMPARE(store().value("ThemeCurrentTheme").toString(), QString("Lost"));
        Config::setThemeTableSource(nullptr);
    }

    void shouldLoadTheBackgroundPictureOrTheBuiltInOne()
    {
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
        QCOMPARE(store().value("Theme/BackgroundImagePath").toString(), picture);
        QCOMPARE(c.backgroundPixmap().size(), QSize(6, 3));

        c.setBackgroundImagePath(dir.filePath("missing.png"));
        QCOMPARE(c.backgroundPixmap().toImage(), builtIn);

        const QString broken = dir.filePath("broken.png");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        c.setBackgroundImagePath(broken);
        QVERIFY(c.backgroundPixmap().isNull());
    }

    void shouldKeepShortcutsInTheirGroup()
    {
        Config c;
        QAction action;
        action.setShortcut(QKeySequence("Ctrl+N"));
        c.loadShortcut(&action, "newTask");
        QCOMPARE(action.shortcut(), QKeySequence("Ctrl+N"));

        c.saveShortcut("newTask", QKeySequence("Ctrl+T"));
        c.saveShortcut("quit", "Ctrl+Q");
        QCOMPARE(c.groupKeys("shortcuts"), (QStringList{"newTask", "quit"}));
        QCOMPARE(c.shortcut("quit"), QKeySequence("Ctrl+Q"));
        c.loadShortcut(&action, "newTask");
        QCOMPARE(action.shortcut(), QKeySequence("Ctrl+T"));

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
        QCOMPARE(c.takeProjectColorIndex(), 1);
        QCOMPARE(c.takeProjectColorIndex(), 3);
        QCOMPARE(c.projectColorCounter.at(1).toInt(), 1);
        c.projectColorCounter.clear();
        QCOMPARE(c.takeProjectColorIndex(), 0);
    }

    void shouldIgnoreNullKeys()
    {
        Config c;
        c.setValue(QString(), 5);
        c.setValue("Custom", 5);
        QCOMPARE(c.value("Custom").toInt(), 5);
        QCOMPARE(c.value(QString()), QVariant(QString()));
        QCOMPARE(c.value("Absent"), QVariant(QString()));
    }
};

QTEST_MAIN(ConfigTest)
#include "configtest.moc"
