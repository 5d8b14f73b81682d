#ifndef TAVIX_SUMMARYMAINWINDOW_H
#define TAVIX_SUMMARYMAINWINDOW_H

#include <QMainWindow>

#include <memory>

class AlarmPreview;
class LocalService;
class QSplashScreen;
class TodoView;
struct SummaryMainWindowPrivate;

namespace Tavix {
class Todo;
}

namespace Ui {
class SummaryMainWindow;
}

// The home screen and the hub of the program: its constructor loads the settings, starts
// the command server and the task store; its close handling writes the store back and
// destroys it before the window may close.
//
// Log lines others wait for:
//   INFO "Home shown with N things, M today"
//       once, the first time the window paints after the preview query filled the tiles
//       and the calendar counts (N on "thingsButton", M on "todayButton") and the alarm
//       query filled the strip. Start-up is complete then.
//   INFO "Shutting down..."       when the first close event starts the shutdown.
//   WARNING "Received signal: N"  from shutdown(N) with N other than -1.
//
// Start-up as main uses it:
//   auto* home = new SummaryMainWindow;      // loads the store (Pool::start())
//   if (!home->storeStarted()) ...           // unreadable store: no window, fail
//   home->setSplashScreen(splash);
//   home->connectLocalService(LocalService::instance());
//   NativeWindow<SummaryMainWindow>(home, nullptr) ... show ...
// The window emits closed() once its close is accepted, after the store is gone (Window's
// closed() follows when it is wrapped in a NativeWindow).
class SummaryMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Name of the local command server.
    static const char* const LocalServiceName;

    explicit SummaryMainWindow(QWidget* parent = nullptr);
    ~SummaryMainWindow() override;

    // Whether the task store loaded at construction (Pool::start() succeeded).
    bool storeStarted() const;
    // Loads the task store again after it could not be loaded (another program held its
    // file): whether it loaded now.
    bool restartStore();

    // The strip beside the tiles (the widget of "scrollArea_2").
    AlarmPreview* alarmPreview() const;

    // Keeps a guarded pointer to main's splash; the warnings hide it before a box shows.
    void setSplashScreen(QSplashScreen* splash);

    // Connects the command server's signals to this window's command slots (unique
    // connections, so a second call does no harm).
    void connectLocalService(LocalService* service);

    // Starts listening on LocalServiceName (done by the constructor) and stops it.
    void startLocalServer();
    void stopLocalServer();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // 1 after a switch to landscape, 2 after a switch to portrait.
    void orientationChanged(int orientation);
    // The close was accepted: the store is written and destroyed.
    void closed();

public slots:
    // Ends the event loop after writing the store. A signal number other than -1 is
    // logged as WARNING "Received signal: N". SIGTERM and SIGINT arrive here.
    void shutdown(int signal);

    // The command server's signals.
    void showMainWindowCommand();
    void shutdownCommand();
    void todoAlarmUpdated(int todoId, int alarmId, int done, int active, uint alarmTime);
    void taskInstancingDone();
    // The open tasks linked to a contact, in the task list (after a call from it).
    void showContactTasks(uint contactId);

    void poolCreated();
    void poolDied();
    // A failure the user must know of (what the store did not take, a store replaced behind
    // the program, settings set aside as Tavix started): told in a box within a moment.
    void failureWarning(const QString& text);
    void mainWindowLoaded();
    void offlineMode();
    void bannerAdWarning(const QString& text);
    void launchWarnings();
    void reloadBanner();
    void taskSwitcherClicked();

    // Blanks the task tiles and the strip at once and runs new preview and alarm queries;
    // their results fill them. Whatever reloads the store calls it right after, since the
    // tiles and the strip hold plain task pointers.
    void updatePreviews();
    void alarmQueryFinished();

    void aboutClicked();
    void alarmPopup(Tavix::Todo* task);
    void recurrencePopup(Tavix::Todo* task);

    void loadLandscapeTextures();
    void setupLandscapeLayout();
    void loadPortraitTextures();
    void setupPortraitLayout();
    void scrollAreaScrolled(int value);

private slots:
    void buttonClicked();
    void actionClicked();
    void newButtonClicked(bool forToday = false);
    void longPressed_slot_for_previews(int kind);
    void updateScrollArrows();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Before the way out: whether Tavix may close. Changes the store did not take are
    // told with their number, and the user chooses to lose them or to stay.
    bool confirmUnwrittenChanges();
    void showTaskList(const QString& title, int kind);
    TodoView* taskListWindow();
    void showCalendar();
    void loadPlugins();
    void styleTiles();
    void createScrollArrows();
    void placeScrollArrows();
    QList<qreal> tileRowStops() const;
    // Glides the tile area to the next row stop below (1) or above (-1).
    void scrollTilesByRow(int direction);
    void startPreviewQuery(int sortOrder);
    void startAlarmQuery();
    void dropPreviews();
    void queryFinished(int run);
    void hideSplashScreen();
    // The store is loaded anew: the tiles, the strip and the hidden screens let go of it.
    void letGoOfStore();
    // Sets the warning timer to the next warning tick while a banner warning waits.
    void armWarningTimer();

    std::unique_ptr<Ui::SummaryMainWindow> ui;
    std::unique_ptr<SummaryMainWindowPrivate> d;
};

#endif
