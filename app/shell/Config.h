#ifndef TAVIX_CONFIG_H
#define TAVIX_CONFIG_H

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QKeySequence;
class ThemeTableSource;
struct ConfigPrivate;

// The main program's settings. Every key of the settings store (organisation
// "Dravmoor", application "Tavix") is mirrored in a public member; screens change
// members and write them all back with save(). load() replaces every member with
// the stored value or its default.
//
// The settings file is outside input. Before the store reads a value from it the file
// is checked: one holding a value Qt cannot decode safely is kept aside as
// "<name>.damaged" (told to the user, SettingsNotice) and the defaults are used; a value of the wrong type gives
// its key's default with one logged line; lines that are no settings are logged and
// dropped by the next save, which writes only the program's own keys and shortcuts.
class Config : public QObject
{
    Q_OBJECT

public:
    // The one instance of the program, made on first use and never deleted.
    static Config* instance();

    // Tests and tools may make their own; the program uses instance().
    Config();
    ~Config() override;

    void load();
    // Whether load() ran: members changed since are the program's, not yet saved.
    bool isLoaded() const;
    // False when the file could not be written: told once while that lasts, and once when a
    // save works again (SettingsNotice).
    bool save();
    void sync();

    QPixmap backgroundPixmap();
    void setBackgroundPixmap(const QPixmap& pixmap);
    QString backgroundImagePath() const;
    void setBackgroundImagePath(const QString& path);

    bool addAlarmInterval(unsigned int seconds);
    bool removeAlarmInterval(int index);

    // Any key of the store. setValue refuses (logged) a value the next start could not read
    // back; a key that is not one of the program's own lasts until the next save().
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);

    void loadShortcut(QAction* action, const QString& name);
    void saveShortcut(const QString& name, const QString& keys);
    void saveShortcut(const QString& name, const QKeySequence& keys);
    QKeySequence shortcut(const QString& name) const;
    QStringList groupKeys(const QString& group) const;
    void clearShortcuts();

    int takeProjectColorIndex();

    // The theme engine registers how to reach it; save() calls the factory for the
    // theme table (the factory may create the engine, which may load this object).
    // Without a factory save() keeps the theme members as they are.
    using ThemeTableSourceFactory = std::function<ThemeTableSource*()>;
    static void setThemeTableSource(ThemeTableSourceFactory factory);

    // The built-in defaults, shared with the screens that offer "reset".
    static QStringList defaultActionsList();
    static QStringList defaultFieldsList();
    static QList<QVariant> defaultAlarmIntervals();
    static QList<int> defaultProjectPalette();

    // Members, one per key (see load() for the defaults).
    QString configVersion;                 // "ConfigVersion"
    QList<int> projectColors;              // the 24 project colours (QRgb); not stored
    QList<QVariant> projectColorCounter;   // "ProjectColorCounter"
    int listBatchSize = 50;                // "ListBatchSize"
    QString databaseFilePath;              // "Database/FilePath"
    int databaseSaveTimeout = 30;          // "Database/SaveTimeout"
    QString syncCertificatePath;           // "Sync/CertificatePath"
    QString syncDeviceName;                // "Sync/DeviceName"
    bool weekStartsWith = true;            // "WeekStartsWith": true Monday, false Sunday
    int language = 0;                      // "Language"
    QStringList fieldsList;                // "FieldsList"
    QStringList actionsList;               // "ActionsList"
    bool firstStart = true;                // "FirstStart"
    int lastAction = 4;                    // "LastAction"
    QStringList providersList;             // "ProvidersList"
    QStringList emailSendersList;          // "EmailSendersList"
    QString defaultEmailPlugin;            // "DefaultEmailPlugin"
    QStringList enabledPluginList;         // "EnabledPluginList"
    QString alarmSoundFileName;            // "AlarmSoundFileName"
    int alarmSoundVolume = 100;            // "AlarmSoundVolume": level 0..3, above 3 acts as 3
    bool alarmSoundRepeating = true;       // "AlarmSoundRepeating"
    int alarmSoundType = 0;                // "AlarmSoundType": 0 ringtone, 1 file, 2 none
    QList<QVariant> alarmIntervals;        // "AlarmIntervals", seconds, ascending
    QList<QVariant> alarmBeforeStartTimes; // "AlarmBeforeStartTimes", per alarm level
    QList<QVariant> alarmRemindEveryTimes; // "AlarmRemindEveryTimes", per alarm level
    bool enableDaemon = true;              // "EnableDaemon"
    int timeZoneOffset = 0;                // "TimeZoneOffset"
    int timeZoneIndex = -1;                // "TimeZoneIndex"
    int taskListSortBy = 0;                // "TaskListSortBy" (SortType)
    QString themeBackgroundImagePath;      // "Theme/BackgroundImagePath"
    QStringList themeNames;                // "ThemeNames"
    QStringList themePrefixes;             // "ThemePrefixes"
    QStringList themeSecThemes;            // "ThemeSecThemes"
    QString themeCurrentTheme;             // "ThemeCurrentTheme"

signals:
    // A save() reached the file: what the other programs read from it is what the members
    // say now.
    void saved();

private:
    void writeThemeTable();

    std::unique_ptr<ConfigPrivate> d;
};

#endif
