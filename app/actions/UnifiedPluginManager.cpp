#include "UnifiedPluginManager.h"

#include "Config.h"
#include "Dialogs.h"
#include "Field.h"
#include "FieldType.h"
#include "FormatWords.h"
#include "Paths.h"
#include "PendingExecution.h"
#include "PluginDialogHost.h"
#include "Pool.h"
#include "TavixLog.h"
#include "Todo.h"
#include "TypedAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <QRegularExpression>

#include <algorithm>

namespace Tavix {

namespace {

// The prefetch size of an iterator made without a provider.
const unsigned int DefaultPrefetchSize = 10;

// The action of a task: the value of its first field of type 0; empty when there is none.
QString actionOf(const Todo* task)
{
    if (!task->fields)
        return QString();
    for (const Field* field : *task->fields) {
        if (field->field_type_id == 0)
            return field->value;
    }
    return QString();
}

// Whether a field of the type gives the starter of the action an argument, and which: a
// contact field its contact reference, or without one the address typed into it when the
// action can use that address (a name typed by hand gives none); any other field its
// value, even an empty one.
bool argumentOf(const Field* field, int type, const QString& action, QString* argument = nullptr)
{
    if (field->field_type_id != type)
        return false;
    QString value = field->value;
    if (type == FieldType::ContactId) {
        value = field->contact_id;
        if (value.isEmpty()) {
            value = field->value.trimmed();
            if (!TypedAddress::reaches(value, action))
                return false;
        }
    }
    if (argument)
        *argument = value;
    return true;
}

// Whether a blank-separated part of typed words may belong to a phone number written
// with blanks ("+1 555 123 4567"); a date beside a number is no part of it.
bool isNumberPart(const QString& part)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[-+0-9()/]+\\z"));
    return pattern.match(part).hasMatch() && !TypedAddress::isDate(part);
}

// The addresses the action can use among the task's own words: the text of a contact
// field that matched no contact stays typed text in the format string, as do words typed
// after the action. Parts of a number written with blanks are read together.
QStringList typedAddressesIn(const Todo* task, const QString& action)
{
    QStringList parts;
    const QVector<QStringRef> words = task->format_string.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList found;
    // Runs of typed words, cut by every placeholder.
    auto takeRun = [&found, &parts, &action] {
        for (int i = 0; i < parts.size(); ++i) {
            int end = i;
            while (end < parts.size() && isNumberPart(parts.at(end)))
                ++end;
            // The longest number written with blanks that starts here, else the part alone.
            for (; end > i + 1; --end) {
                const QString number = parts.mid(i, end - i).join(QLatin1Char(' '));
                if (TypedAddress::reaches(number, action))
                    break;
            }
            if (end > i + 1) {
                found << parts.mid(i, end - i).join(QLatin1Char(' '));
                i = end - 1;
            } else if (TypedAddress::reaches(parts.at(i), action)) {
                found << parts.at(i);
            }
        }
        parts.clear();
    };
    for (const QStringRef& word : words) {
        QStringRef number;
        if (FormatWords::findPlaceholder(word, &number)) {
            takeRun();
            continue;
        }
        parts << FormatWords::text(word).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    takeRun();
    return found;
}

// The values a starter gets for one of its required types, in field order; for the
// contact type the addresses typed as the task's words follow.
QStringList argumentsOfType(const Todo* task, int type, const QString& action)
{
    QStringList arguments;
    if (task->fields) {
        for (const Field* field : *task->fields) {
            QString argument;
            if (argumentOf(field, type, action, &argument))
                arguments << argument;
        }
    }
    if (type == FieldType::ContactId)
        arguments << typedAddressesIn(task, action);
    return arguments;
}

// What the starter gets for its required types, in their order and then in field order.
QVariantList argumentsFor(const Todo* task, const StarterPluginInterface* starter)
{
    QVariantList arguments;
    for (int type : starter->identity.requiredFieldTypes) {
        for (const QString& argument : argumentsOfType(task, type, starter->identity.action))
            arguments << argument;
    }
    return arguments;
}

// The files of the folder whose names look like libraries, sorted by name.
QStringList candidateFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.so"), QStringLiteral("*.so.*")}, QDir::Files, QDir::Name);
}

} // namespace

UnifiedPluginManager* UnifiedPluginManager::instance()
{
    static UnifiedPluginManager* manager = new UnifiedPluginManager;
    return manager;
}

UnifiedPluginManager::UnifiedPluginManager(QObject* parent)
    : QObject(parent)
    , pluginFolder(Paths::pluginDir())
    , dialogHost(new PluginDialogHost(this))
{
}

UnifiedPluginManager::~UnifiedPluginManager() = default;

QString UnifiedPluginManager::resultText(int result)
{
    switch (result) {
    case Executable: return QString();
    case NoPlugins: return QStringLiteral("No starter plugins found");
    case NoStarterForAction: return QStringLiteral("No starter plugin for this action");
    case NoActionField: return QStringLiteral("Task has no Action field");
    case NoFields: return QStringLiteral("Task has no fields");
    case MissingArgument: return QStringLiteral("Missing argument");
    case AlreadyDone: return QStringLiteral("Task is already done.");
    case StarterFailed: return QStringLiteral("Plugin failed to execute.");
    }
    return QStringLiteral("Unknown");
}

QString UnifiedPluginManager::resultText(int result, Todo* task) const
{
    loadPendingFor();
    if (result != MissingArgument || !task || !task->fields)
        return resultText(result);
    const QString action = actionOf(task);
    const StarterPluginInterface* chosen = nullptr;
    for (const StarterPluginInterface* starter : starters) {
        if (QString::compare(starter->identity.action, action, Qt::CaseInsensitive) == 0)
            chosen = starter;
    }
    if (!chosen)
        return resultText(result);
    // The first required type with fewer values than the starter asks for.
    QHash<int, int> needed;
    for (int type : chosen->identity.requiredFieldTypes)
        ++needed[type];
    for (int type : chosen->identity.requiredFieldTypes) {
        const int given = argumentsOfType(task, type, chosen->identity.action).size();
        if (given >= needed.value(type))
            continue;
        if (type == FieldType::ContactId) {
            if (QString::compare(action, QLatin1String("call"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("This task has no phone number to call.");
            if (QString::compare(action, QLatin1String("mail to"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("This task has no e-mail address to write to.");
        }
        const FieldType* fieldType = Pool::instance()->fieldTypeById(type);
        QString name = fieldType ? fieldType->name : QString::number(type);
        name.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        return QStringLiteral("This task has no %1 for the action \"%2\".").arg(name, action);
    }
    return resultText(result);
}

bool UnifiedPluginManager::isPluginFileName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("\\A.+\\.so(\\.[0-9]+)*\\z"));
    return pattern.match(fileName).hasMatch();
}

QStringList UnifiedPluginManager::pluginFiles() const
{
    QStringList files = candidateFiles(pluginFolder);
    files.erase(std::remove_if(files.begin(), files.end(), [](const QString& name) { return !isPluginFileName(name); }),
                files.end());
    return files;
}

void UnifiedPluginManager::loadPlugins()
{
    if (pendingLoad) {
        loadPending();
        return;
    }
    // Every candidate is tried, so that each skipped leftover is logged.
    for (const QString& name : candidateFiles(pluginFolder))
        loadPlugin(name);
}

void UnifiedPluginManager::loadLater(std::function<void()> load)
{
    pendingLoad = std::move(load);
}

void UnifiedPluginManager::loadPending()
{
    // Taken first: the load calls loadPlugins(), which must load then.
    const std::function<void()> load = std::move(pendingLoad);
    pendingLoad = nullptr;
    if (load)
        load();
}

bool UnifiedPluginManager::isLoadPending() const
{
    return bool(pendingLoad);
}

void UnifiedPluginManager::loadPendingFor() const
{
    if (pendingLoad)
        const_cast<UnifiedPluginManager*>(this)->loadPending();
}

int UnifiedPluginManager::loadPlugin(const QString& fileName)
{
    // A leftover such as "libDialLauncher.so.bak" sorts after the real file and would
    // take its action; only real library names load.
    if (!isPluginFileName(fileName)) {
        tInfo() << "Skipping a file that is no plug-in library:" << fileName;
        return -1;
    }
    const QString path = QDir(pluginFolder).absoluteFilePath(fileName);
    // A second name of a loaded library would give each of its values twice.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && canonicalPaths.key(canonical, -1) != -1) {
        tInfo() << "Skipping a plug-in file loaded already under another name:" << fileName;
        return -1;
    }

    auto* loader = new QPluginLoader(path, this);
    QObject* root = loader->instance();
    auto* provider = qobject_cast<ProviderPluginInterface*>(root);
    auto* starter = qobject_cast<StarterPluginInterface*>(root);

    if (!loader->isLoaded()) {
        const QString reason = loader->errorString();
        tWarning() << "Plug-in cannot be loaded!";
        tWarning() << "Error:" << reason;
        Config::instance()->enabledPluginList.removeOne(fileName);
        delete loader;
        if (showLoadErrors) {
            Dialogs::warning(nullptr, tr("Error loading plugin ") + fileName,
                             tr("The plug-in could not be loaded. \n Reason: ") + reason);
        }
        return -1;
    }

    if (!provider && !starter) {
        tWarning() << "Plug-in interface error!";
        loader->unload();
        delete loader;
        return -1;
    }

    setPluginHost(root, dialogHost);
    const int id = nextId++;
    fileIds.insert(fileName, id);
    if (provider)
        providers.insert(id, provider);
    else
        starters.insert(id, starter);
    loaders.insert(id, loader);
    canonicalPaths.insert(id, canonical);
    return id;
}

int UnifiedPluginManager::pluginKind(int id) const
{
    loadPendingFor();
    if (providers.contains(id))
        return 2;
    if (starters.contains(id))
        return 1;
    return 0;
}

int UnifiedPluginManager::pluginId(const QString& fileName) const
{
    loadPendingFor();
    return fileIds.value(fileName, -1);
}

AbstractPluginInterface* UnifiedPluginManager::plugin(int id) const
{
    loadPendingFor();
    if (ProviderPluginInterface* provider = providers.value(id))
        return provider;
    if (StarterPluginInterface* starter = starters.value(id))
        return starter;
    tWarning() << "Invalid plug-in ID!";
    return nullptr;
}

ProviderIterator UnifiedPluginManager::noProviderIterator(int id) const
{
    if (providers.isEmpty())
        tWarning() << "No providers plug-ins loaded";
    else if (!providers.contains(id))
        tWarning() << "No provider found for the given ID";
    return ProviderIterator(nullptr, DefaultPrefetchSize, 0, QString());
}

ProviderIterator UnifiedPluginManager::begin(int id, const QString& prefix) const
{
    loadPendingFor();
    if (ProviderPluginInterface* provider = providers.value(id))
        return provider->begin(prefix);
    return noProviderIterator(id);
}

ProviderIterator UnifiedPluginManager::end(int id, const QString& prefix) const
{
    loadPendingFor();
    if (ProviderPluginInterface* provider = providers.value(id))
        return provider->end(prefix);
    return noProviderIterator(id);
}

void UnifiedPluginManager::unloadAll()
{
    // A load still waiting would bring back what is unloaded here.
    pendingLoad = nullptr;
    if (loaders.isEmpty()) {
        tWarning() << "There are no loaded plug-ins";
        return;
    }
    for (QPluginLoader* loader : qAsConst(loaders)) {
        if (!loader)
            continue;
        loader->unload();
        delete loader;
    }
    loaders.clear();
    providers.clear();
    starters.clear();
    fileIds.clear();
    canonicalPaths.clear();
    nextId = 0;
}

bool UnifiedPluginManager::unload(int id)
{
    loadPendingFor();
    const QString fileName = fileIds.key(id);
    if (!fileName.isNull())
        fileIds.remove(fileName);
    if (!loaders.contains(id)) {
        tWarning() << "Invalid ID!";
        return false;
    }
    QPluginLoader* loader = loaders.value(id);
    if (!loader) {
        tWarning() << "Plug-in loader is NULL!";
        return false;
    }
    loader->unload();
    loaders.remove(id);
    canonicalPaths.remove(id);
    if (providers.remove(id))
        return true;
    return starters.remove(id) > 0;
}

QList<QVariant> UnifiedPluginManager::values(int typeId, const QString& prefix)
{
    loadPendingFor();
    if (providers.isEmpty()) {
        tWarning() << "No provider plug-ins loaded";
        return {};
    }
    currentProviders.clear();
    for (ProviderPluginInterface* provider : qAsConst(providers)) {
        if (provider->identity.typeId == typeId)
            currentProviders << provider;
    }
    if (currentProviders.isEmpty()) {
        tWarning() << "No providers found for type ID" << typeId;
        return {};
    }
    QList<QVariant> result;
    for (ProviderPluginInterface* provider : qAsConst(currentProviders)) {
        provider->update(prefix);
        result << provider->values();
    }
    return result;
}

namespace {

// Why a task was not started, for the log; none for a task without an action.
const char* refusalLine(int result)
{
    switch (result) {
    case UnifiedPluginManager::NoPlugins: return "No loaded plug-ins found.";
    case UnifiedPluginManager::AlreadyDone: return "Task is done.";
    case UnifiedPluginManager::NoFields: return "Task has no fields.";
    case UnifiedPluginManager::NoStarterForAction: return "No plug-in found for the action!";
    case UnifiedPluginManager::MissingArgument: return "Task hasn't got all the necessary fields";
    default: return nullptr;
    }
}

} // namespace

StarterPluginInterface* UnifiedPluginManager::starterFor(Todo* task, int* result)
{
    loadPendingFor();
    if (loaders.isEmpty()) {
        *result = NoPlugins;
        return nullptr;
    }
    if (task->is_done) {
        *result = AlreadyDone;
        return nullptr;
    }
    if (!task->fields || task->fields->isEmpty()) {
        *result = NoFields;
        return nullptr;
    }
    const QString action = actionOf(task);
    if (action.isEmpty()) {
        *result = NoActionField;
        return nullptr;
    }
    StarterPluginInterface* chosen = nullptr;
    for (StarterPluginInterface* starter : qAsConst(starters)) {
        if (QString::compare(starter->identity.action, action, Qt::CaseInsensitive) == 0)
            chosen = starter;
    }
    if (!chosen) {
        *result = NoStarterForAction;
        return nullptr;
    }
    // Counted as execute() passes them, so that a contact name typed by hand (no contact
    // reference, no address) is reported as missing rather than handed over as nothing.
    if (argumentsFor(task, chosen).count() < chosen->identity.requiredFieldTypes.count()) {
        *result = MissingArgument;
        return nullptr;
    }
    *result = Executable;
    return chosen;
}

int UnifiedPluginManager::validate(Todo* task)
{
    int result = Executable;
    starterFor(task, &result);
    return result;
}

bool UnifiedPluginManager::failureShown() const
{
    return dialogHost->userWasTold();
}

int UnifiedPluginManager::execute(Todo* task)
{
    return startAction(task, nullptr, nullptr);
}

void UnifiedPluginManager::execute(Todo* task, QWidget* screen, std::function<void(const Outcome&)> report)
{
    auto* later = new PendingExecution(screen, [report](int result, const QString& title, const QString& text) {
        report({result, false, title, text, false});
    });
    const int result = startAction(task, screen, later);
    if (result == Executable && dialogHost->outcomeLater())
        return;
    // A starter that reported to the receiver and then returned false has had its say.
    const bool reported = later->reported();
    delete later;
    if (!reported)
        report({result, result == StarterFailed && dialogHost->userWasTold(), QString(), QString(),
                result == StarterFailed && dialogHost->endedOnItsPage()});
}

int UnifiedPluginManager::startAction(Todo* task, QWidget* screen, QObject* later)
{
    dialogHost->beginExecution(screen, later);
    int result = Executable;
    StarterPluginInterface* starter = starterFor(task, &result);
    if (!starter) {
        // Only a start that was asked for is worth a line: a popup looks at every task it
        // shows, and most have no action.
        if (const char* why = refusalLine(result))
            tWarning() << why;
        return result;
    }
    if (!starter->execute(QVariant(argumentsFor(task, starter)))) {
        // A starter whose page ended it (the user left it, or it showed why) logs its own
        // line: a user's own cancel is no failure of the program.
        if (!dialogHost->endedOnItsPage())
            tWarning() << "Cannot execute the task";
        return StarterFailed;
    }
    return Executable;
}

} // namespace Tavix
