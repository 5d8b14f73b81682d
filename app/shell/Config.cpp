#include "Config.h"

#include "Paths.h"
#include "TavixLog.h"
#include "ThemeTableSource.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QSettings>

#include <algorithm>

struct ConfigPrivate {
    QSettings* settings = nullptr;
    QPixmap background;
    QList<QVariant> defaultAlarmIntervals;
    QList<QVariant> defaultBeforeStartTimes;
    QList<QVariant> defaultRemindEveryTimes;
    QList<QVariant> defaultColorCounter;
};

namespace {

const QString ShortcutGroup = QStringLiteral("shortcuts");

Config::ThemeTableSourceFactory& themeTableSourceFactory()
{
    static Config::ThemeTableSourceFactory factory;
    return factory;
}

QList<QVariant> variantList(std::initializer_list<int> values)
{
    QList<QVariant> list;
    for (int value : values)
        list.append(value);
    return list;
}

// An int setting; a stored text that is not a number gives the fallback.
int intValue(const QSettings* settings, const QString& key, int fallback)
{
    bool ok = false;
    const int value = settings->value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

// A list of numbers; a stored value that is no such list, or not of the required size
// (a damaged or hand-edited file), gives the default, so that screens indexing it by
// alarm level or palette colour never read past its end.
QList<QVariant> numberList(const QSettings* settings, const QString& key, const QList<QVariant>& fallback,
                           int requiredSize = -1)
{
    const QList<QVariant> list = settings->value(key, fallback).toList();
    bool sound = !list.isEmpty() && (requiredSize < 0 || list.size() == requiredSize);
    for (int i = 0; sound && i < list.size(); ++i)
        list.at(i).toInt(&sound);
    if (sound)
        return list;
    tError() << "Settings key" << key << "holds no valid list of numbers; the defaults are used";
    return fallback;
}

void sortBySeconds(QList<QVariant>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); });
}

} // namespace

Config* Config::instance()
{
    static Config* config = nullptr;
    if (!config)
        config = new Config;
    return config;
}

Config::Config()
    : d(new ConfigPrivate)
{
    d->defaultAlarmIntervals = defaultAlarmIntervals();
    d->defaultBeforeStartTimes = variantList({21600, 7200, 3600, 900});
    d->defaultRemindEveryTimes = variantList({1800, 900, 600, 60});
    for (int i = 0; i < 24; ++i)
        d->defaultColorCounter.append(0);
    d->settings = new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                QStringLiteral("Dravmoor"), QStringLiteral("Tavix"), this);
}

Config::~Config()
{
    d->settings->sync();
}

QStringList Config::defaultActionsList()
{
    return {QStringLiteral("Call"), QStringLiteral("Meet with"), QStringLiteral("Meeting at"),
            QStringLiteral("Mail to"), QStringLiteral("Take a walk with"), QStringLiteral("Go to"),
            QStringLiteral("Have lunch with"), QStringLiteral("Class at"),
            QStringLiteral("Shopping with"), QStringLiteral("Work at")};
}

QStringList Config::defaultFieldsList()
{
    return {QStringLiteral("0.1.2"), QStringLiteral("0.1.2.3"), QStringLiteral("0.2.3"),
            QStringLiteral("0.1"), QStringLiteral("0.1.2.3"), QStringLiteral("0.3.1"),
            QStringLiteral("0.1.2.3"), QStringLiteral("0.2.3"), QStringLiteral("0.1.2.3"),
            QStringLiteral("0.2.3")};
}

QList<QVariant> Config::defaultAlarmIntervals()
{
    return variantList({60, 300, 600, 900, 1800, 3600, 7200, 21600, 43200, 86400, 172800,
                        345600, 604800, 1209600});
}

QList<int> Config::defaultProjectPalette()
{
    static const int rgb[24][3] = {
        {169, 75, 8},   {228, 127, 0},  {251, 186, 0},   {255, 236, 0},   {184, 13, 47},
        {221, 3, 50},   {234, 84, 97},  {245, 172, 184}, {79, 26, 72},    {96, 25, 100},
        {149, 82, 155}, {233, 214, 234}, {0, 49, 67},    {0, 121, 178},   {0, 171, 218},
        {173, 221, 239}, {52, 117, 45},  {90, 171, 51},  {157, 196, 49},  {212, 229, 185},
        {38, 29, 30},   {120, 105, 103}, {170, 157, 153}, {221, 212, 208}};
    QList<int> palette;
    for (const auto& c : rgb)
        palette.append(int(QColor(c[0], c[1], c[2], 255).rgba()));
    return palette;
}

void Config::load()
{
    QSettings* s = d->settings;
    if (s->status() == QSettings::FormatError)
        tError() << "The settings file" << s->fileName() << "is damaged; what cannot be read takes its default";
    databaseFilePath = s->value(QStringLiteral("Database/FilePath"), Tavix::Paths::settingsDatabaseFile()).toString();
    databaseSaveTimeout = intValue(s, QStringLiteral("Database/SaveTimeout"), 30);
    syncCertificatePath = s->value(QStringLiteral("Sync/CertificatePath"), Tavix::Paths::syncCertificateFile()).toString();
    syncDeviceName = s->value(QStringLiteral("Sync/DeviceName"), QStringLiteral("My Tavix")).toString();
    configVersion = s->value(QStringLiteral("ConfigVersion"), QStringLiteral("1.0.1")).toString();

    projectColors = defaultProjectPalette();

    // A page size that is not a number means "everything on one page".
    listBatchSize = s->value(QStringLiteral("ListBatchSize"), 50).toInt();
    projectColorCounter = numberList(s, QStringLiteral("ProjectColorCounter"), d->defaultColorCounter,
                                     d->defaultColorCounter.size());
    weekStartsWith = s->value(QStringLiteral("WeekStartsWith"), true).toBool();
    const QStringList defaultFields = defaultFieldsList();
    const QStringList defaultActions = defaultActionsList();
    fieldsList = s->value(QStringLiteral("FieldsList"), defaultFields).toStringList();
    actionsList = s->value(QStringLiteral("ActionsList"), defaultActions).toStringList();

    // The task editor reads the fields of action i at index i: a damaged file must not leave
    // an action without its fields entry.
    if (fieldsList.size() != actionsList.size()) {
        tError() << "Settings keys FieldsList and ActionsList differ in length; the fields are matched to the actions";
        while (fieldsList.size() < actionsList.size())
            fieldsList.append(QStringLiteral("0"));
        fieldsList = fieldsList.mid(0, actionsList.size());
    }

    // Every default quick action is offered; one the user removed or reworded comes back at the end.
    for (int i = 0; i < defaultActions.size(); ++i) {
        if (!actionsList.contains(defaultActions.at(i), Qt::CaseSensitive)) {
            fieldsList.append(defaultFields.at(i));
            actionsList.append(defaultActions.at(i));
        }
    }

    const QStringList oneEmpty{QString()};
    enabledPluginList = s->value(QStringLiteral("EnabledPluginList"), oneEmpty).toStringList();
    providersList = s->value(QStringLiteral("ProvidersList"), oneEmpty).toStringList();
    emailSendersList = s->value(QStringLiteral("EmailSendersList"), oneEmpty).toStringList();
    defaultEmailPlugin = s->value(QStringLiteral("DefaultEmailPlugin"), QString()).toString();
    language = intValue(s, QStringLiteral("Language"), 0);
    firstStart = s->value(QStringLiteral("FirstStart"), true).toBool();

    alarmSoundVolume = intValue(s, QStringLiteral("AlarmSoundVolume"), 100);
    alarmSoundFileName = s->value(QStringLiteral("AlarmSoundFileName"), Tavix::Paths::alarmSoundFile()).toString();
    alarmSoundRepeating = s->value(QStringLiteral("AlarmSoundRepeating"), true).toBool();
    alarmSoundType = intValue(s, QStringLiteral("AlarmSoundType"), 0);
    alarmIntervals = numberList(s, QStringLiteral("AlarmIntervals"), d->defaultAlarmIntervals);
    alarmBeforeStartTimes = numberList(s, QStringLiteral("AlarmBeforeStartTimes"), d->defaultBeforeStartTimes,
                                       d->defaultBeforeStartTimes.size());
    alarmRemindEveryTimes = numberList(s, QStringLiteral("AlarmRemindEveryTimes"), d->defaultRemindEveryTimes,
                                       d->defaultRemindEveryTimes.size());

    enableDaemon = s->value(QStringLiteral("EnableDaemon"), true).toBool();
    lastAction = intValue(s, QStringLiteral("LastAction"), 4);
    timeZoneIndex = intValue(s, QStringLiteral("TimeZoneIndex"), -1);
    timeZoneOffset = intValue(s, QStringLiteral("TimeZoneOffset"), 0);
    taskListSortBy = intValue(s, QStringLiteral("TaskListSortBy"), 0);
    themeBackgroundImagePath = s->value(QStringLiteral("Theme/BackgroundImagePath"), QString()).toString();

    themeNames = s->value(QStringLiteral("ThemeNames"), QStringList{QStringLiteral("Default")}).toStringList();
    themePrefixes = s->value(QStringLiteral("ThemePrefixes"), QStringList{QStringLiteral("Theme")}).toStringList();
    themeSecThemes = s->value(QStringLiteral("ThemeSecThemes"), oneEmpty).toStringList();
    themeCurrentTheme = s->value(QStringLiteral("ThemeCurrentTheme"), QStringLiteral("Default")).toString();

    s->sync();
}

void Config::save()
{
    QSettings* s = d->settings;
    s->setValue(QStringLiteral("Database/FilePath"), databaseFilePath);
    s->setValue(QStringLiteral("Database/SaveTimeout"), databaseSaveTimeout);
    s->setValue(QStringLiteral("Sync/CertificatePath"), syncCertificatePath);
    s->setValue(QStringLiteral("Sync/DeviceName"), syncDeviceName);
    s->setValue(QStringLiteral("ConfigVersion"), configVersion);
    s->setValue(QStringLiteral("ProjectColorCounter"), projectColorCounter);
    s->setValue(QStringLiteral("ListBatchSize"), listBatchSize);
    s->setValue(QStringLiteral("WeekStartsWith"), weekStartsWith);

    s->setValue(QStringLiteral("FieldsList"), fieldsList);
    s->setValue(QStringLiteral("ProvidersList"), providersList);
    s->setValue(QStringLiteral("EmailSendersList"), emailSendersList);
    s->setValue(QStringLiteral("DefaultEmailPlugin"), defaultEmailPlugin);
    s->setValue(QStringLiteral("EnabledPluginList"), enabledPluginList);
    s->setValue(QStringLiteral("ActionsList"), actionsList);

    s->setValue(QStringLiteral("AlarmSoundVolume"), alarmSoundVolume);
    s->setValue(QStringLiteral("AlarmSoundFileName"), alarmSoundFileName);
    s->setValue(QStringLiteral("AlarmSoundRepeating"), alarmSoundRepeating);
    s->setValue(QStringLiteral("AlarmSoundType"), alarmSoundType);

    sortBySeconds(alarmIntervals);
    s->setValue(QStringLiteral("AlarmIntervals"), alarmIntervals);
    s->setValue(QStringLiteral("AlarmBeforeStartTimes"), alarmBeforeStartTimes);
    s->setValue(QStringLiteral("AlarmRemindEveryTimes"), alarmRemindEveryTimes);

    s->setValue(QStringLiteral("EnableDaemon"), enableDaemon);
    s->setValue(QStringLiteral("LastAction"), lastAction);
    s->setValue(QStringLiteral("Language"), language);
    s->setValue(QStringLiteral("TimeZoneIndex"), timeZoneIndex);
    s->setValue(QStringLiteral("TimeZoneOffset"), timeZoneOffset);
    s->setValue(QStringLiteral("TaskListSortBy"), taskListSortBy);
    s->setValue(QStringLiteral("FirstStart"), firstStart);
    s->setValue(QStringLiteral("Theme/BackgroundImagePath"), themeBackgroundImagePath);

    writeThemeTable();
    s->sync();
}

void Config::writeThemeTable()
{
    QSettings* s = d->settings;
    const ThemeTableSourceFactory& factory = themeTableSourceFactory();
    if (ThemeTableSource* source = factory ? factory() : nullptr) {
        // The engine may have loaded this object while it was made; the values written
        // above are already in the store, so nothing was lost.
        QStringList names;
        QStringList prefixes;
        QStringList parents;
        for (const ThemeTableSource::Entry& entry : source->themeTable()) {
            names.append(entry.name);
            prefixes.append(entry.prefix);
            parents.append(entry.parentName);
        }
        themeNames = names;
        themePrefixes = prefixes;
        themeSecThemes = parents;
        // With no current theme the stored choice stays, so the user's pick is not lost.
        const QString current = source->currentThemeName();
        if (!current.isNull())
            themeCurrentTheme = current;
    }
    s->setValue(QStringLiteral("ThemeNames"), themeNames);
    s->setValue(QStringLiteral("ThemePrefixes"), themePrefixes);
    s->setValue(QStringLiteral("ThemeSecThemes"), themeSecThemes);
    s->setValue(QStringLiteral("ThemeCurrentTheme"), themeCurrentTheme);
}

void Config::setThemeTableSource(ThemeTableSourceFactory factory)
{
    themeTableSourceFactory() = std::move(factory);
}

void Config::sync()
{
    d->settings->sync();
}

QPixmap Config::backgroundPixmap()
{
    if (d->background.isNull()) {
        QFile file(themeBackgroundImagePath);
        if (!themeBackgroundImagePath.isEmpty() && file.exists() && file.open(QIODevice::ReadOnly))
            d->background.loadFromData(file.readAll());
        else
            d->background = QPixmap(QStringLiteral(":/Theme/DefaultBackground"));
    }
    return d->background;
}

void Config::setBackgroundPixmap(const QPixmap& pixmap)
{
    d->background = pixmap;
}

QString Config::backgroundImagePath() const
{
    return themeBackgroundImagePath;
}

void Config::setBackgroundImagePath(const QString& path)
{
    themeBackgroundImagePath = path;
    d->background = QPixmap();
    save();
}

bool Config::addAlarmInterval(unsigned int seconds)
{
    if (seconds == 0)
        return false;
    if (alarmIntervals.isEmpty()) {
        alarmIntervals.append(seconds);
        return true;
    }
    const QVariant value(seconds);
    for (const QVariant& entry : qAsConst(alarmIntervals)) {
        if (entry == value || entry.toInt() == int(seconds))
            return false;
    }
    alarmIntervals.append(value);
    sortBySeconds(alarmIntervals);
    return true;
}

bool Config::removeAlarmInterval(int index)
{
    if (alarmIntervals.size() < 2 || index < 0 || index >= alarmIntervals.size())
        return false;
    const int removed = alarmIntervals.at(index).toInt();
    // The levels that used the removed interval move to the next longer one, or for the
    // longest to the next shorter one, so they always name an interval still offered.
    const int replacementIndex = index + 1 < alarmIntervals.size() ? index + 1 : index - 1;
    const int replacement = alarmIntervals.at(replacementIndex).toInt();
    for (QList<QVariant>* levels : {&alarmBeforeStartTimes, &alarmRemindEveryTimes}) {
        for (QVariant& entry : *levels) {
            if (entry.toInt() == removed)
                entry = replacement;
        }
    }
    alarmIntervals.removeAt(index);
    return true;
}

QVariant Config::value(const QString& key) const
{
    if (key.isNull())
        return QString();
    return d->settings->value(key, QString());
}

void Config::setValue(const QString& key, const QVariant& value)
{
    if (!key.isNull())
        d->settings->setValue(key, value);
}

void Config::loadShortcut(QAction* action, const QString& name)
{
    if (!action || name.isNull())
        return;
    d->settings->beginGroup(ShortcutGroup);
    const QString keys = d->settings->value(name, action->shortcut().toString(QKeySequence::PortableText)).toString();
    d->settings->endGroup();
    action->setShortcut(QKeySequence::fromString(keys, QKeySequence::PortableText));
}

void Config::saveShortcut(const QString& name, const QString& keys)
{
    if (name.isNull())
        return;
    d->settings->beginGroup(ShortcutGroup);
    d->settings->setValue(name, keys);
    d->settings->endGroup();
}

void Config::saveShortcut(const QString& name, const QKeySequence& keys)
{
    saveShortcut(name, keys.toString(QKeySequence::PortableText));
}

QKeySequence Config::shortcut(const QString& name) const
{
    if (name.isNull())
        return QKeySequence();
    // Read where saveShortcut writes.
    d->settings->beginGroup(ShortcutGroup);
    const QString keys = d->settings->value(name, QString()).toString();
    d->settings->endGroup();
    return QKeySequence::fromString(keys, QKeySequence::PortableText);
}

QStringList Config::groupKeys(const QString& group) const
{
    d->settings->beginGroup(group);
    const QStringList keys = d->settings->childKeys();
    d->settings->endGroup();
    return keys;
}

void Config::clearShortcuts()
{
    d->settings->beginGroup(ShortcutGroup);
    d->settings->remove(QString());
    d->settings->endGroup();
}

int Config::takeProjectColorIndex()
{
    if (projectColorCounter.isEmpty())
        return 0;
    int best = 0;
    for (int i = 1; i < projectColorCounter.size(); ++i) {
        if (projectColorCounter.at(i).toInt() < projectColorCounter.at(best).toInt())
            best = i;
    }
    projectColorCounter[best] = projectColorCounter.at(best).toInt() + 1;
    return best;
}
