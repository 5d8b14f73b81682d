#ifndef TAVIX_TEST_TOURRUN_H
#define TAVIX_TEST_TOURRUN_H

#include "ProgramRun.h"
#include "ProgramUser.h"
#include "TavixDesktop.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <functional>

// One run of the installed programs for a tour by taps: the launcher started on a
// private X server of 800 × 480 over a small store of tasks on a fixed day, and the
// steps every tour shares: tap to open a window, leave it by the frame's back arrow or
// by Escape, check that the home is shown and on top, and save each step as
// screenshots/running/NN-<screen>.png with the words on it checked for contrast.
class TourRun
{
public:
    // "Now" of the programs: Wednesday 13 May 2026, 09:20 UTC.
    static const QDateTime Now;
    static constexpr int Timeout = TavixDesktop::Timeout;
    static constexpr int TapTimeout = TavixDesktop::TapTimeout;

    // One tap of a road from the home to a screen, in screen coordinates. A menu entry
    // is the index of the entry in the menu that a tap on the frame's title opens.
    struct Tap
    {
        QPoint point;
        int menuEntry = -1;
        // The title of the window the tap opens; empty when it opens none (a popup).
        QString title;
        // The menu's entries, where it holds more than the screen shows at their full
        // height (the frame then makes them lower); 0 where each is 55 pixels high.
        int menuEntries = 0;
    };
    using Road = QList<Tap>;
    static Tap tap(const QPoint& point, const QString& title = QString()) { return {point, -1, title}; }
    static Tap menu(int entry, const QString& title, int entries = 0) { return {QPoint(), entry, title, entries}; }

    enum class Way { Arrow, Escape };

    // A screen of the tour: the road to it from the home and where words are on it.
    struct Screen
    {
        QString name;
        Road road;
        QList<QRect> words;
    };

    // The numbers of the screenshots this run saves start after firstStep.
    explicit TourRun(int firstStep) : m_step(firstStep) {}
    ~TourRun();

    // The command that runs openbox as the desktop's window manager; empty when it is not
    // installed (scripts/install-deps test-packages.txt installs it).
    static QStringList openbox();
    // A window manager manages the screen.
    bool windowManagerRuns() const;

    // Installs and starts everything up to the home; false with the reason in errorText().
    // A window manager command, when given, runs on the display before the programs; the
    // display is of the phone's size unless a larger desktop is asked for.
    bool start(const QStringList& windowManager = QStringList(), const QSize& screen = QSize(800, 480));
    QString errorText() const { return m_error; }
    // A box that a start shows before the "Offline mode" one (the first start's question),
    // met by the step given here once the program is up: empty, or what went wrong.
    void setBeforeOfflineBox(const std::function<QString()>& step) { m_beforeOfflineBox = step; }

    const XDriver& x() const { return m_desktop.x(); }
    const TavixDesktop& desktop() const { return m_desktop; }
    const ProgramUser& user() const { return m_user; }
    QString log() { return m_launcher.log(); }
    QString home() const { return m_home; }

    // Opens the screen from the home, saves it, leaves every window of its road by the
    // way and saves the home it ends on; empty, or what went wrong.
    QString visit(const Screen& screen, Way way);
    // The data rows of a test that visits the screens: "screen" (an index) and "way",
    // each screen left once by the arrow and once by Escape.
    static void addRows(const QList<Screen>& screens);
    // The data rows "arrow" and "escape" of a column "way".
    static void addWays();
    // Takes the road from where the user stands; empty, or what went wrong. Each window
    // reached is appended to opened.
    QString walk(const Road& road, const QString& screen, QStringList* opened);
    // Leaves the windows one by one, the last opened first, by the way; empty, or what
    // went wrong. Ends with the home on top.
    QString leave(const QStringList& opened, Way way, const QString& screen);
    void press(Way way) const;

    // The window opened by tapping a point of the screen (retried while nothing shows),
    // or empty.
    QString tapForWindow(const QPoint& point);
    // A shown window of the programs, not the frame's bar, that is not among before; empty
    // when none.
    QString newWindow(const QStringList& before) const;
    // Taps a point of the screen until a window shows with the title (a page of the
    // same window too); its id, or empty.
    QString tapForTitle(const QPoint& point, const QString& title);
    // The id of a menu opened by a tap on the frame's title, or empty.
    QString openMenu();

    // The first task block down the calendar's day page, on the screen (found by its
    // white once the page stands still, as it opens scrolled to what was tapped); empty
    // when there is none.
    QRect firstDayBlock(const QString& calendar) const;

    // The column of the calendar's day page read for its blocks, and its rows under the
    // heading that the new-task chooser's panel covers when it shows, in the calendar
    // window.
    static constexpr int DayColumn = 500;
    static constexpr int DayPageTop = 75;
    static constexpr int DayPageBottom = 295;
    // A window's picture once it stands still (the day page scrolls to its hour after it
    // shows, a popup fades in); the last picture taken when it still moves after Timeout.
    QImage stillWindow(const QString& window) const;
    // A row of a day page's picture with no task block within 25 minutes of it, or -1.
    static int emptyDayRow(const QImage& page);
    // From the home to today's day page by taps: the calendar, the week, the day; the
    // calendar's window, or empty.
    QString openToday();
    // Taps the first task block of the day page until its popup (Delete, Edit, Done)
    // shows; empty, or what went wrong.
    QString openFirstBlockPopup(const QString& calendar) const;
    // The popup's buttons, on the screen.
    static const QPoint PopupDelete;
    static const QPoint PopupDone;
    // Taps a free slot of the day page until the new-task chooser shows over it; the row
    // tapped in the calendar window, or -1.
    int tapEmptySlot(const QString& calendar) const;

    // A box of the program's own that asks Yes or No, or for input with OK and Cancel:
    // waits for it by its title, saves the screen with it as the next step and answers by
    // a tap on the button. Empty, or what is wrong: it does not show, a window manager
    // decorated it, it stands outside the phone's 800 × 480 area, or it stays after the tap.
    enum class Answer { Yes, No, Cancel };
    QString answerBox(const QString& title, Answer answer, const QString& screen);

    // The home is mapped and no other window of the programs shows over it.
    bool homeOnTop() const;

    // Where a window stands on the screen (xwininfo), its decoration left out.
    QRect placed(const QString& window) const;
    // The decoration a window manager put round a window (_NET_FRAME_EXTENTS: left,
    // right, top, bottom); empty or all zero when none.
    QString frameExtents(const QString& window) const;
    // The window has a decoration of a window manager round it.
    bool isDecorated(const QString& window) const;

    // Saves the screen as the next step; empty, or what is wrong with it: the picture
    // could not be taken, or words in one of the rectangles (the frame's title always)
    // stand out from their ground by less than 4.5:1.
    QString save(const QString& screen, const QList<QRect>& words = QList<QRect>());

    // Has the window manager close the frame's bar, as its close button or Alt+F4 would ask
    // it, over the settings and then over the home: the first close leaves the settings as
    // Back does, the second closes nothing, and the bar stays. Empty when so, else what failed.
    QString closeFrameByWindowManager(const QString& screen);

    // Taps the screen at point and gives the programs settleMs to answer (for a change that
    // leaves no window to wait for).
    void tapScreen(const QPoint& point, int settleMs = 600) const;
    // The first value a statement finds in the store file, as text; empty when none.
    QString stored(const QString& sql) const;

private:
    TavixDesktop m_desktop;
    ProgramUser m_user;
    ProgramRun m_launcher;
    QProcess* m_windowManager = nullptr;
    QString m_home;
    std::function<QString()> m_beforeOfflineBox;
    QString m_error;
    int m_step;
};

#endif
