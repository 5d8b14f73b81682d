#include "Config.h"

#include "Paths.h"
#include "SettingsFileCheck.h"
#include "SettingsLock.h"
#include "SettingsNotice.h"
#include "SettingsReader.h"
#include "TavixLog.h"
#include "ThemeTableSource.h"
#include "UserFile.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QPair>
#include <QSettings>

#include <algorithm>
#include <functional>

struct ConfigPrivate {
    const QString path = Tavix::Paths::settingsFile();
    // QSettings takes it at every write, with no time limit: each write asks it first.
    SettingsLock lock{path};
    // What keeps the settings from the file, told once while it lasts.
    const SettingsNotice notice{path};
    // Null while something else than the user's settings file stands at the path.
    QSettings* settings = nullptr;
    bool loaded = false;
    QPixmap background;
    QList<QVariant> defaultAlarmIntervals;
    QList<QVariant> defaultBeforeStartTimes;
    QList<QVariant> defaultRemindEveryTimes;
    QList<QVariant> defaultColorCounter;
    // False while a damaged settings file that could not be moved aside is in place, or
    // something else than the user's file (a pipe, a folder, another user's file): then
    // nothing is read from the store or written to it.
    bool storeUsable = true;
    // What the last report on the file was about, so that repeated loads of the same
    // file do not repeat it.
    QByteArray reported;

    void openStore(QObject* owner);
    SettingsFileCheck vetStore(QObject* owner);
    static bool setAsideDamagedSettings(const QString& path, const QString& aside, const SettingsFileCheck& check);
    bool firstReportOf(const SettingsFileCheck& check);
    void reportFileProblems(const SettingsFileCheck& check) const;
    void keepOnlyOwnKeys();
    // The text values of one group that keep() accepts, in the store's order.
    QList<QPair<QString, QString>> textEntries(const QString& group,
                                               const std::function<bool(const QString&, const QVariant&)>& keep) const;
    void writeEntries(const QString& group, const QList<QPair<QString, QString>>& entries);
    // Writes the store's changes to the file; what keeps them from it is told (notice).
    bool writeOut(QSettings* s);
    QSettings* store() const { return storeUsable ? settings : nullptr; }
    // The store for one change, written at once; null while the lock is in the way (logged once).
    QSettings* writableStore() { return store() && lock.mayWrite() ? settings : nullptr; }
};

namespace {

const QString ShortcutGroup = QStringLiteral("shortcuts");
// The banner framework's own configuration, read by it from this file.
const QString BannerAdGroup = QStringLiteral("BannerAds");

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

// A shortcut as saveShortcut writes it: a printable name and a key sequence in portable
// text (empty for none), not the remains of damage.
bool isSoundShortcut(const QString& name, const QVariant& keys)
{
    if (name.isEmpty() || keys.userType() != QMetaType::QString)
        return false;
    for (const QChar c : name) {
        if (!c.isPrint())
            return false;
    }
    // The text reads as the sequence it names, up to letter case and blanks.
    const auto plain = [](QString text) { return text.remove(QLatin1Char(' ')).toLower(); };
    const QString text = keys.toString();
    const QString parsed = QKeySequence::fromString(text, QKeySequence::PortableText).toString(QKeySequence::PortableText);
    return plain(parsed) == plain(text);
}

void sortBySeconds(QList<QVariant>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); });
}

} // namespace

void ConfigPrivate::openStore(QObject* owner)
{
    delete settings;
    settings = nullptr;
    // QSettings reads the file as it opens: only the user's own regular file.
    if (!Tavix::UserFile::isUsable(path)) {
        storeUsable = false;
        return;
    }
    settings = new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Dravmoor"),
                             QStringLiteral("Tavix"), owner);
    // The user's own file only: the organisation-wide and system files are no part of
    // these settings, and they would be read unchecked.
    settings->setFallbacksEnabled(false);
}

// Examines the settings file before the store reads a value from it. Settings whose
// values cannot be read safely are taken out of the file, each logged by name, after
// the original is copied to "<name>.damaged"; every other value stays. A file that
// cannot be cured that way is moved aside as "<name>.damaged" and the store reopened on
// no file; one that cannot be moved leaves the store closed until it can.
SettingsFileCheck ConfigPrivate::vetStore(QObject* owner)
{
    const SettingsFileCheck check(path);
    if (check.state() == SettingsFileCheck::State::Unreadable) {
        // Left as it is and never opened; the defaults stand until the user's file is back.
        delete settings;
        settings = nullptr;
        storeUsable = false;
        return check;
    }
    if (!check.isHostile()) {
        if (!storeUsable || !settings) {
            storeUsable = true;
            openStore(owner);
        }
        return check;
    }
    const QString aside = path + QStringLiteral(".damaged");
    if (check.isCurable() && setAsideDamagedSettings(path, aside, check)) {
        notice.valuesSetAside(check.setAside(), aside);
        storeUsable = true;
        openStore(owner);
        return check;
    }
    if (Tavix::UserFile(path).moveAside(aside)) {
        notice.setAside(check.hostileDetail(), aside);
        storeUsable = true;
        openStore(owner);
    } else {
        notice.damaged(check.hostileDetail());
        storeUsable = false;
    }
    return check;
}

// Keeps the original as aside and writes the file again without the settings that
// cannot be read safely. False when either cannot be written (nothing is changed then).
bool ConfigPrivate::setAsideDamagedSettings(const QString& path, const QString& aside,
                                            const SettingsFileCheck& check)
{
    // The file logs what it cannot read or write.
    Tavix::UserFile original(path);
    QByteArray bytes;
    if (original.read(&bytes) != Tavix::UserFile::Status::Ok
        || Tavix::UserFile(aside).write(bytes) != Tavix::UserFile::Status::Ok
        || original.write(check.readableData()) != Tavix::UserFile::Status::Ok)
        return false;
    return true;
}

bool ConfigPrivate::writeOut(QSettings* s)
{
    s->sync();
    if (s->status() == QSettings::AccessError) {
        notice.notWritten(QString());
        return false;
    }
    notice.written();
    return true;
}

bool ConfigPrivate::firstReportOf(const SettingsFileCheck& check)
{
    const QByteArray subject = QByteArray::number(int(check.state())) + check.digest();
    if (subject == reported)
        return false;
    reported = subject;
    return true;
}

void ConfigPrivate::reportFileProblems(const SettingsFileCheck& check) const
{
    if (check.state() == SettingsFileCheck::State::Unreadable)
        tError() << qPrintable(QStringLiteral("The settings file %1 cannot be read (%2); the defaults are used")
                                   .arg(path, check.readError()));
    if (check.strayLineCount() == 1)
        tWarning() << qPrintable(QStringLiteral("The settings file %1 holds a line that is no setting, line %2; "
                                                "it is dropped at the next save")
                                     .arg(path)
                                     .arg(check.firstStrayLine()));
    else if (check.strayLineCount() > 1)
        tWarning() << qPrintable(QStringLiteral("The settings file %1 holds %2 lines that are no settings, the "
                                                "first at line %3; they are dropped at the next save")
                                     .arg(path)
                                     .arg(check.strayLineCount())
                                     .arg(check.firstStrayLine()));
}

// Leaves the store only the program's own keys: whatever else the file held (another
// program's keys, the remains of damage) is gone with the next write. The shortcuts stay,
// and so does the banner framework's configuration (the ad server and its key material),
// which lives in this file too and is read after the first save of a run.
void ConfigPrivate::keepOnlyOwnKeys()
{
    const QList<QPair<QString, QString>> shortcuts = textEntries(ShortcutGroup, isSoundShortcut);
    const QList<QPair<QString, QString>> bannerAds =
        textEntries(BannerAdGroup, [](const QString&, const QVariant& value) {
            return value.userType() == QMetaType::QString;
        });
    settings->clear();
    writeEntries(ShortcutGroup, shortcuts);
    writeEntries(BannerAdGroup, bannerAds);
}

QList<QPair<QString, QString>> ConfigPrivate::textEntries(
    const QString& group, const std::function<bool(const QString&, const QVariant&)>& keep) const
{
    QList<QPair<QString, QString>> entries;
    settings->beginGroup(group);
    for (const QString& key : settings->childKeys()) {
        const QVariant value = settings->value(key);
        if (keep(key, value))
            entries.append({key, value.toString()});
    }
    settings->endGroup();
    return entries;
}

void ConfigPrivate::writeEntries(const QString& group, const QList<QPair<QString, QString>>& entries)
{
    settings->beginGroup(group);
    for (const auto& entry : entries)
        settings->setValue(entry.first, entry.second);
    settings->endGroup();
}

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
    d->openStore(this);
    d->vetStore(this);
}

Config::~Config()
{
    sync();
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

bool Config::isLoaded() const
{
    return d->loaded;
}

void Config::load()
{
    d->loaded = true;
    const SettingsFileCheck check = d->vetStore(this);
    const bool report = d->firstReportOf(check);
    if (report && !check.isHostile())
        d->reportFileProblems(check);
    const SettingsReader r(d->store(), report);

    databaseFilePath = r.text(QStringLiteral("Database/FilePath"), Tavix::Paths::settingsDatabaseFile());
    databaseSaveTimeout = r.number(QStringLiteral("Database/SaveTimeout"), 30);
    syncCertificatePath = r.text(QStringLiteral("Sync/CertificatePath"), Tavix::Paths::syncCertificateFile());
    syncDeviceName = r.text(QStringLiteral("Sync/DeviceName"), QStringLiteral("My Tavix"));
    configVersion = r.text(QStringLiteral("ConfigVersion"), QStringLiteral("1.0.1"));

    projectColors = defaultProjectPalette();

    // A page size that is not a number means "everything on one page".
    listBatchSize = r.number(QStringLiteral("ListBatchSize"), 50, 0);
    projectColorCounter = r.numbers(QStringLiteral("ProjectColorCounter"), d->defaultColorCounter,
                                    d->defaultColorCounter.size());
    weekStartsWith = r.flag(QStringLiteral("WeekStartsWith"), true);
    const QStringList defaultFields = defaultFieldsList();
    const QStringList defaultActions = defaultActionsList();
    fieldsList = r.texts(QStringLiteral("FieldsList"), defaultFields);
    actionsList = r.texts(QStringLiteral("ActionsList"), defaultActions);

    // The task editor reads the fields of action i at index i: a damaged file must not leave
    // an action without its fields entry.
    if (fieldsList.size() != actionsList.size()) {
        if (report)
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
    enabledPluginList = r.texts(QStringLiteral("EnabledPluginList"), oneEmpty);
    providersList = r.texts(QStringLiteral("ProvidersList"), oneEmpty);
    emailSendersList = r.texts(QStringLiteral("EmailSendersList"), oneEmpty);
    defaultEmailPlugin = r.text(QStringLiteral("DefaultEmailPlugin"), QString());
    language = r.number(QStringLiteral("Language"), 0);
    firstStart = r.flag(QStringLiteral("FirstStart"), true);

    alarmSoundVolume = r.number(QStringLiteral("AlarmSoundVolume"), 100);
    alarmSoundFileName = r.text(QStringLiteral("AlarmSoundFileName"), Tavix::Paths::alarmSoundFile());
    alarmSoundRepeating = r.flag(QStringLiteral("AlarmSoundRepeating"), true);
    alarmSoundType = r.number(QStringLiteral("AlarmSoundType"), 0);
    alarmIntervals = r.numbers(QStringLiteral("AlarmIntervals"), d->defaultAlarmIntervals);
    alarmBeforeStartTimes = r.numbers(QStringLiteral("AlarmBeforeStartTimes"), d->defaultBeforeStartTimes,
                                      d->defaultBeforeStartTimes.size());
    alarmRemindEveryTimes = r.numbers(QStringLiteral("AlarmRemindEveryTimes"), d->defaultRemindEveryTimes,
                                      d->defaultRemindEveryTimes.size());

    enableDaemon = r.flag(QStringLiteral("EnableDaemon"), true);
    lastAction = r.number(QStringLiteral("LastAction"), 4);
    timeZoneIndex = r.number(QStringLiteral("TimeZoneIndex"), -1);
    timeZoneOffset = r.number(QStringLiteral("TimeZoneOffset"), 0);
    taskListSortBy = r.number(QStringLiteral("TaskListSortBy"), 0);
    const QString backgroundPath = r.text(QStringLiteral("Theme/BackgroundImagePath"), QString());
    if (backgroundPath != themeBackgroundImagePath) {
        themeBackgroundImagePath = backgroundPath;
        d->background = QPixmap();
    }

    themeNames = r.texts(QStringLiteral("ThemeNames"), QStringList{QStringLiteral("Default")});
    themePrefixes = r.texts(QStringLiteral("ThemePrefixes"), QStringList{QStringLiteral("Theme")});
    themeSecThemes = r.texts(QStringLiteral("ThemeSecThemes"), oneEmpty);
    themeCurrentTheme = r.text(QStringLiteral("ThemeCurrentTheme"), QStringLiteral("Default"));

    if (QSettings* s = d->store())
        s->sync();
}

bool Config::save()
{
    const SettingsFileCheck check = d->vetStore(this);
    if (!d->storeUsable) {
        // A damaged file in place was told by the look above.
        if (!check.isHostile())
            d->notice.notWritten(check.readError());
        return false;
    }
    // Nothing is changed in the store that its lock would keep from the file: the values
    // stay in this object and go with the next save.
    if (!d->lock.mayWrite())
        return false;
    // A failed write leaves its error in the store for good; a fresh store makes the status
    // read below this save's own.
    if (d->settings->status() != QSettings::NoError)
        d->openStore(this);
    d->keepOnlyOwnKeys();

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

    // The theme engine may load this object meanwhile; the store is read afresh after it.
    writeThemeTable();
    s = d->store();
    if (!s || !d->writeOut(s))
        return false;
    emit saved();
    return true;
}

void Config::writeThemeTable()
{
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
    QSettings* s = d->store();
    if (!s)
        return;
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
    d->vetStore(this);
    if (QSettings* s = d->store())
        s->sync();
}

QPixmap Config::backgroundPixmap()
{
    if (d->background.isNull()) {
        QFile file(themeBackgroundImagePath);
        if (!themeBackgroundImagePath.isEmpty() && file.exists() && file.open(QIODevice::ReadOnly)) {
            d->background.loadFromData(file.readAll());
            // A picture that does not decode is not read again at every paint: the default
            // stands in until the path is set again.
            if (d->background.isNull())
                tWarning() << "The background picture" << themeBackgroundImagePath
                           << "cannot be decoded; the default background is drawn";
        }
        if (d->background.isNull())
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
    QSettings* s = d->store();
    if (key.isNull() || !s)
        return QString();
    return s->value(key, QString());
}

void Config::setValue(const QString& key, const QVariant& value)
{
    if (key.isNull() || !d->store())
        return;
    // A value stored in a form the next start refuses to read would cost the whole file.
    if (!SettingsFileCheck::isStorable(value)) {
        tError() << "Settings key" << key << "cannot hold a value of type" << value.typeName() << "; it is not stored";
        return;
    }
    QSettings* s = d->writableStore();
    if (!s)
        return;
    s->setValue(key, value);
    d->writeOut(s);
}

void Config::loadShortcut(QAction* action, const QString& name)
{
    QSettings* s = d->store();
    if (!action || name.isNull() || !s)
        return;
    s->beginGroup(ShortcutGroup);
    const QString keys = s->value(name, action->shortcut().toString(QKeySequence::PortableText)).toString();
    s->endGroup();
    action->setShortcut(QKeySequence::fromString(keys, QKeySequence::PortableText));
}

void Config::saveShortcut(const QString& name, const QString& keys)
{
    QSettings* s = name.isNull() ? nullptr : d->writableStore();
    if (!s)
        return;
    s->beginGroup(ShortcutGroup);
    s->setValue(name, keys);
    s->endGroup();
    d->writeOut(s);
}

void Config::saveShortcut(const QString& name, const QKeySequence& keys)
{
    saveShortcut(name, keys.toString(QKeySequence::PortableText));
}

QKeySequence Config::shortcut(const QString& name) const
{
    QSettings* s = d->store();
    if (name.isNull() || !s)
        return QKeySequence();
    // Read where saveShortcut writes.
    s->beginGroup(ShortcutGroup);
    const QString keys = s->value(name, QString()).toString();
    s->endGroup();
    return QKeySequence::fromString(keys, QKeySequence::PortableText);
}

QStringList Config::groupKeys(const QString& group) const
{
    QSettings* s = d->store();
    if (!s)
        return QStringList();
    s->beginGroup(group);
    const QStringList keys = s->childKeys();
    s->endGroup();
    return keys;
}

void Config::clearShortcuts()
{
    QSettings* s = d->writableStore();
    if (!s)
        return;
    s->beginGroup(ShortcutGroup);
    s->remove(QString());
    s->endGroup();
    d->writeOut(s);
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
