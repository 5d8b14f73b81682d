#include "TavixDesktop.h"

#include "ProgramRun.h"
#include "ProgramUser.h"
#include "Screenshots.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTemporaryDir>

#include <cstring>

namespace {

const char* const ReadyLine = "Home shown with ";
// The title in the window frame's bar above every window; a tap opens the window's menu.
const QPoint FrameTitle(200, 28);
const QPoint FrameBack(30, 28);
const QPoint NewTaskButton(150, 78);
// The chooser's first button; the others follow at equal steps to the right.
const QPoint FirstChooserButton(149, 213);
const int ChooserButtonStep = 126;
// The editor's options button in its lower right corner, and a place of the light panel
// that it opens.
const QPoint EditorOptionsButton(762, 386);
const QPoint EditorOptionsPanel(560, 109);
// The date chooser's Tomorrow, and the hour row's second hour once Tomorrow scrolled it up
// to where the day rows were.
const QPoint TomorrowButton(280, 121);
const QPoint SecondHour(96, 220);
const int Attempts = 5;

// Whether the spot shows a bright colour: a switch turned on, where off it is grey.
bool showsColour(const QImage& spot)
{
    for (int y = 0; y < spot.height(); ++y) {
        for (int x = 0; x < spot.width(); ++x) {
            const QColor colour = spot.pixelColor(x, y);
            if (colour.hslSaturation() > 120 && colour.lightness() > 100)
                return true;
        }
    }
    return false;
}

// Whether two grabs of the screen show the same, but for what blinks in one line of text
// (a text cursor, the pulse of the selected field): all that differs lies in one strip no
// taller than a line. Fades and slides change far more.
bool sameBarABlink(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const int lineHeight = 80;
    int top = -1;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) == 0)
            continue;
        if (top < 0)
            top = y;
        if (y - top >= lineHeight)
            return false;
    }
    return true;
}

} // namespace

bool TavixDesktop::start(const QSize& screen)
{
    if (!m_programs.install()) {
        m_error = m_programs.errorText();
        return false;
    }
    m_display = m_xvfb.start(Timeout, screen);
    if (m_display.isEmpty()) {
        m_error = QStringLiteral("Xvfb did not start");
        return false;
    }
    m_x.setDisplay(m_display);
    return true;
}

QProcessEnvironment TavixDesktop::environment(const ProgramUser& user) const
{
    QProcessEnvironment environment = user.environment(m_programs);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("PHONON_GST_AUDIOSINK"), QStringLiteral("fake"));
    environment.insert(QStringLiteral("TAVIX_DEVICE_ONLINE"), QStringLiteral("0"));
    // An ad server is configured, so that the offline start shows its notice as on a
    // deployment with served banners; the device being offline, nothing goes out to it.
    QSettings settings(user.settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("BannerAds/Host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("BannerAds/CaCertificateData"), QStringLiteral("U2FsdGVkX1+test"));
    return environment;
}

bool TavixDesktop::startTavix(ProgramRun& run, const QProcessEnvironment& environment) const
{
    run.start(m_programs.program(QStringLiteral("Tavix")), environment);
    return run.process.waitForStarted(Timeout) && run.waitFor(QLatin1String(ReadyLine), Timeout)
        && m_x.answerBox(QStringLiteral("Offline mode"), Timeout);
}

QString TavixDesktop::home() const
{
    return m_x.waitForWindow(QStringLiteral("Tavix"), Timeout);
}

QString TavixDesktop::frame() const
{
    return m_x.waitForWindow(QStringLiteral("Tavix window frame"), Timeout);
}

void TavixDesktop::tapBack() const
{
    m_x.click(frame(), FrameBack);
}

void TavixDesktop::tapTitle() const
{
    m_x.click(frame(), FrameTitle);
}

QString TavixDesktop::startNewTask(NewTaskRoad road, const QString& title) const
{
    const QString window = home();
    if (window.isEmpty())
        return QString();
    const QPoint button = FirstChooserButton + QPoint(int(road) * ChooserButtonStep, 0);
    // The chooser fades in over the home, later the busier the machine is: its button is
    // tapped once the place where it shows has changed and stands still. A tap that
    // brought no chooser is made again; once the chooser is tapped, its window is waited
    // for as long as a loaded machine may take.
    const QImage before = stillSpot(window, button, QImage(), Timeout);
    if (before.isNull())
        return QString();
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_x.click(window, NewTaskButton);
        if (stillSpot(window, button, before, TapTimeout).isNull())
            continue;
        m_x.click(window, button);
        return m_x.waitForWindow(title, Timeout);
    }
    return QString();
}

bool TavixDesktop::openEditorOptions(const QString& editor) const
{
    const auto light = [](const QColor& colour) { return colour.lightness() > 180; };
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        m_x.click(editor, EditorOptionsButton);
        // They fade in: done once the panel stands still.
        if (m_x.waitForPixel(editor, EditorOptionsPanel, light, TapTimeout))
            return !stillSpot(editor, EditorOptionsPanel, QImage(), TapTimeout).isNull();
    }
    return false;
}

QString TavixDesktop::pickTomorrowsSecondHour(const QString& editor) const
{
    // Each tap waits until what the one before it brought stands still where it lands: an
    // hour tap that came before Tomorrow's scroll would pick a day without a time.
    const QImage noDate = stillSpot(editor, TomorrowButton, QImage(), Timeout);
    m_x.xdotool({"key", "Right"});
    if (stillSpot(editor, TomorrowButton, noDate, Timeout).isNull())
        return QStringLiteral("no date chooser after Right");
    const QImage noDay = stillSpot(editor, SecondHour, QImage(), Timeout);
    m_x.click(editor, TomorrowButton);
    const QImage noHour = stillSpot(editor, SecondHour, noDay, Timeout);
    if (noHour.isNull())
        return QStringLiteral("the hour row does not come up after Tomorrow");
    m_x.click(editor, SecondHour);
    if (stillSpot(editor, SecondHour, noHour, Timeout).isNull())
        return QStringLiteral("the hour is not picked");
    return QString();
}

bool TavixDesktop::turnSwitchOn(const QString& form, const QPoint& middle) const
{
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        m_x.click(form, middle);
        if (waitForColour(form, middle, TapTimeout))
            return true;
    }
    return false;
}

bool TavixDesktop::waitForColour(const QString& window, const QPoint& middle, int timeoutMs) const
{
    const QRect spot(middle - QPoint(30, 30), QSize(60, 60));
    return QTest::qWaitFor(
        [&] {
            const QImage shown = m_x.grab(window);
            return !shown.isNull() && showsColour(shown.copy(spot));
        },
        timeoutMs);
}

QImage TavixDesktop::stillSpot(const QString& window, const QPoint& point, const QImage& unlike, int timeoutMs) const
{
    const QRect spot(point - QPoint(30, 15), QSize(60, 30));
    QDeadlineTimer deadline(timeoutMs);
    QImage last;
    while (!deadline.hasExpired()) {
        const QImage shown = m_x.grab(window);
        const QImage now = shown.isNull() ? QImage() : shown.copy(spot);
        if (!now.isNull() && now == last && now != unlike)
            return now;
        last = now;
        QTest::qWait(150);
    }
    return QImage();
}

bool TavixDesktop::exitTavix(ProgramRun& run) const
{
    const int exitEntry = 4; // Settings, About..., Help, Exit
    return chooseMenuEntry(exitEntry) && run.waitForEnd(Timeout) && run.process.exitStatus() == QProcess::NormalExit
        && run.process.exitCode() == 0;
}

bool TavixDesktop::chooseMenuEntry(int downs) const
{
    if (home().isEmpty())
        return false;
    const QString bar = frame();
    if (bar.isEmpty())
        return false;
    // The first click may land while the start-up splash still covers the home.
    const QStringList before = m_x.shownWindows();
    bool menuShown = false;
    for (int attempt = 0; attempt < 20 && !menuShown; ++attempt) {
        m_x.click(bar, FrameTitle);
        menuShown = m_x.waitForAnotherWindow(before, TapTimeout);
    }
    if (!menuShown)
        return false;
    QStringList keys{QStringLiteral("key")};
    for (int i = 0; i < downs; ++i)
        keys << QStringLiteral("Down");
    m_x.xdotool(keys << QStringLiteral("Return"));
    return true;
}

QImage TavixDesktop::grabScreen() const
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("screen.png"));
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-display"), m_display, QStringLiteral("-window"), QStringLiteral("root"), picture});
    if (!import.waitForFinished(Timeout) || import.exitCode() != 0)
        return QImage();
    return QImage(picture).convertToFormat(QImage::Format_RGB32);
}

bool TavixDesktop::screenshot(const QString& fileName) const
{
    // Popups fade in and windows slide: the screen is taken once two grabs in a row agree.
    QDeadlineTimer deadline(Timeout);
    QImage last = grabScreen();
    for (;;) {
        const QImage next = grabScreen();
        if (next.isNull() || deadline.hasExpired())
            return false;
        if (sameBarABlink(last, next))
            return next.save(Screenshots::path(fileName));
        last = next;
    }
}
