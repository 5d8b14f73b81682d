#ifndef TAVIX_UNIFIEDPLUGINMANAGER_H
#define TAVIX_UNIFIEDPLUGINMANAGER_H

#include "PluginInterfaces.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QPluginLoader;
class QWidget;

namespace Tavix {

class PluginDialogHost;
class Todo;

// The main program's plug-in host. It loads the plug-in files of Paths::pluginDir() once
// at start-up, sorts them into value providers and action starters, and keeps them for
// the life of the program under ids given in load order from 0. The editor asks it for
// field values; the popups ask it whether a task's action can run and run it.
//
// The program hands the start-up load over with loadLater() and runs it once its home is
// on screen (loadPending()); whatever asks the host for a plug-in before then runs the
// load first, so no caller ever finds the plug-ins missing.
//
// Tables are QMaps: wherever the host walks them it does so by ascending id, the load
// order, so among starters of one action the one loaded last wins.
class UnifiedPluginManager : public QObject
{
    Q_OBJECT

public:
    // Result codes of validate() and execute(); resultText() gives what the user sees.
    enum ExecutionResult {
        Executable = 0,
        NoPlugins = 1,
        NoStarterForAction = 2,
        NoActionField = 3,
        NoFields = 4,
        MissingArgument = 5,
        AlreadyDone = 6,
        StarterFailed = 7
    };

    static UnifiedPluginManager* instance();

    explicit UnifiedPluginManager(QObject* parent = nullptr);
    ~UnifiedPluginManager() override;

    // The popup text of a result code: "Unknown" outside 1..7, empty for 0.
    static QString resultText(int result);
    // What the user is told of a result for the task: a missing argument names the value
    // the task lacks; every other result reads as resultText() gives it.
    QString resultText(int result, Tavix::Todo* task) const;

    // Whether a file name is one the host loads: "*.so" or "*.so.<digits>[.<digits>...]".
    static bool isPluginFileName(const QString& fileName);

    // The plug-in files of the folder (names only, files only, sorted by name).
    QStringList pluginFiles() const;
    // Loads every plug-in file of the folder; while a load waits (loadLater()), runs that
    // load instead.
    void loadPlugins();
    // The load to run before the host first answers for its plug-ins (any query below,
    // loadPlugins(), loadPending()); it calls loadPlugins() itself. Replaces a load that
    // still waits.
    void loadLater(std::function<void()> load);
    // Runs the waiting load now; nothing when none waits.
    void loadPending();
    bool isLoadPending() const;
    // The new plug-in's id, or -1 when the file gave no plug-in.
    int loadPlugin(const QString& fileName);

    // 2 provider, 1 starter, 0 neither.
    int pluginKind(int id) const;
    int pluginId(const QString& fileName) const;
    AbstractPluginInterface* plugin(int id) const;
    ProviderIterator begin(int id, const QString& prefix) const;
    ProviderIterator end(int id, const QString& prefix) const;
    void unloadAll();
    bool unload(int id);

    // Every value the providers of the type hold for the prefix, provider after provider.
    QList<QVariant> values(int typeId, const QString& prefix);
    // Whether the task's action can be executed now (0), else why not (1..6).
    int validate(Todo* task);
    // Hands the task's action to its starter: 0 when done, else 1..7. A starter that would
    // tell its outcome later decides within this call.
    int execute(Todo* task);

    // How an execution ended: its result code; after a failure, whether the user has been
    // told why, and else what the starter asks the user to be told (title and text).
    struct Outcome
    {
        int result = Executable;
        bool told = false;
        QString title;
        QString text;
        // The starter's own page ended it (PluginDialogHost::endedOnItsPage): nothing for
        // the program's log to warn of.
        bool endedOnItsPage = false;
    };
    // Hands the task's action to its starter and reports how it ended: within this call,
    // or for a starter whose outcome comes later (a program it started answers later)
    // from the event loop once it comes, nothing blocking meanwhile. The starter's boxes
    // go on the screen given; nothing is reported once the screen has gone.
    void execute(Todo* task, QWidget* screen, std::function<void(const Outcome&)> report);
    // After a failed execute(): the starter has shown the user why, so the caller shows
    // nothing more.
    bool failureShown() const;

    // Whether a file that cannot be loaded is also reported in a message box.
    bool showLoadErrors = false;

private:
    // Runs the waiting load, if any, also for the const queries: they answer for the
    // plug-ins as loaded.
    void loadPendingFor() const;
    StarterPluginInterface* starterFor(Todo* task, int* result);
    // Hands the task's action to its starter, with the screen of its boxes and the
    // receiver of a later outcome (none: the starter decides at once); 0 or 1..7.
    int startAction(Todo* task, QWidget* screen, QObject* later);
    ProviderIterator noProviderIterator(int id) const;

    QMap<int, ProviderPluginInterface*> providers;
    QMap<int, StarterPluginInterface*> starters;
    QMap<int, QPluginLoader*> loaders;
    int nextId = 0;
    QList<ProviderPluginInterface*> currentProviders;
    QString pluginFolder;
    QMap<QString, int> fileIds;
    // The canonical path of each loaded plug-in file, by id.
    QMap<int, QString> canonicalPaths;
    // Handed to every loaded plug-in for its message boxes.
    PluginDialogHost* dialogHost;
    std::function<void()> pendingLoad;
};

} // namespace Tavix

#endif
