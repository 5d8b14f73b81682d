#ifndef TAVIX_TEST_TAVIXDESKTOP_H
#define TAVIX_TEST_TAVIXDESKTOP_H

#include "InstalledPrograms.h"
#include "XDriver.h"
#include "XServer.h"

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

class ProgramRun;
class ProgramUser;

// The installed programs on a private X server of 800 × 480, used as a person uses them:
// the build installed once into a scratch root, one Xvfb, and the steps that every run of
// the real windows shares (start the main program up to its home, take a menu entry,
// save what the screen shows).
class TavixDesktop
{
public:
    // Installs the build and starts the X server, of the phone's size unless a larger
    // desktop is asked for; false with the reason in errorText().
    bool start(const QSize& screen = QSize(800, 480));
    QString errorText() const { return m_error; }

    const InstalledPrograms& programs() const { return m_programs; }
    const XDriver& x() const { return m_x; }
    QString display() const { return m_display; }

    // The user's environment on this display: offline from the start whatever this
    // machine's network (no ad request fails later), with an ad server configured in the
    // user's settings, sound into a sink that needs no card.
    QProcessEnvironment environment(const ProgramUser& user) const;
    // Starts the main program and waits until its home shows and the "Offline mode" box,
    // which an offline start opens once before anything else is touched, is answered.
    bool startTavix(ProgramRun& run, const QProcessEnvironment& environment) const;
    // The home window's id once it shows, else empty.
    QString home() const;
    // The window frame's bar over the top window, its back arrow and its title (which
    // opens the top window's menu).
    QString frame() const;
    void tapBack() const;
    void tapTitle() const;
    // The buttons of the home's new-task chooser.
    enum class NewTaskRoad { Simple, Photo, Text, Voice, Sketch };
    // Taps "new task" on the home and a button of the chooser that comes up: the id of the
    // window with the given title that the road opens, or empty when it does not show.
    QString startNewTask(NewTaskRoad road, const QString& title) const;
    // What a window shows around point once two readings of it in a row are the same and
    // differ from unlike; null when that does not come within timeoutMs.
    QImage stillSpot(const QString& window, const QPoint& point, const QImage& unlike, int timeoutMs) const;
    // Taps the editor's options button until its options show, faded in; a tap before the
    // editor first painted is not taken. False when they do not show.
    bool openEditorOptions(const QString& editor) const;
    // From the editor's text field to its date: Right opens the date chooser, Tomorrow
    // scrolls the hour row up, and its second hour is picked. Empty, or the step that did
    // not come.
    QString pickTomorrowsSecondHour(const QString& editor) const;
    // Taps a form's round switch (its middle given) until it shows in colour, turned on;
    // grey, it is off. False when it does not turn on.
    bool turnSwitchOn(const QString& form, const QPoint& middle) const;
    // Whether a bright colour shows within 30 pixels of middle within timeoutMs: a switch
    // turned on, a drawn form's orange arrows.
    bool waitForColour(const QString& window, const QPoint& middle, int timeoutMs) const;
    // Opens the home's menu from the frame's title and takes the entry below the first n
    // times (1 Settings, 2 About..., 3 Help, 4 Exit).
    bool chooseMenuEntry(int downs) const;
    // Leaves the main program through the home's Exit entry; true once it ended cleanly.
    bool exitTavix(ProgramRun& run) const;
    // Saves what the whole screen shows, once it stands still, as build/screenshots/<fileName>.
    bool screenshot(const QString& fileName) const;

    static constexpr int Timeout = 60000;
    // How long the answer to a tap (the new-task chooser, a menu, a panel, a window) is
    // waited for before the tap is tried again: long enough for a machine under a heavy
    // load, as a tap tried again while the first one's answer is on its way lands on what
    // it opened.
    static constexpr int TapTimeout = 20000;
    // The words of the frame's bar on the screen: the title beside the back arrow.
    static constexpr QRect FrameTitleWords{10, 8, 390, 40};

private:
    QImage grabScreen() const;

    InstalledPrograms m_programs;
    XServer m_xvfb;
    XDriver m_x;
    QString m_display;
    QString m_error;
};

#endif
