// Saves the settings hub, the alarm settings with a level picked, the interval dialog, the
// action settings in both modes, the regional, background and database settings and the
// about page as pictures in the build folder, as a user sees them.
#include "AboutWidget.h"
#include "AlarmIntervalAddDialog.h"
#include "AlarmSettings.h"
#include "BackgroundSettings.h"
#include "DatabaseSettings.h"
#include "FieldtypeSettings.h"
#include "Paths.h"
#include "Pool.h"
#include "RegionalSettings.h"
#include "ScreenCheck.h"
#include "GuideMarks.h"
#include "Screenshots.h"
#include "SettingsFixture.h"
#include "TavixSettings.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"
#include "TimeZoneMenu.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace SettingsFixture;

namespace {

// A top-level screen as the user meets it under the frame (whose menu offers the
// entries of the screen's menu bar).
bool showAsWindow(QWidget* screen)
{
    return Screenshots::showFramed(screen);
}

// What keeps a themed button's caption from showing whole: a word wider than the
// button, or lines taller than it. Empty when the caption fits.
QString captionProblem(const TextureButton* button)
{
    // Two checks are needed because word wrap breaks between words only. A single long word would
    // stick out sideways, so each word is measured alone first; after that the wrapped lines can
    // only be too tall.
    const QFontMetrics metrics(button->font());
    // The text starts 2 px right of the button's text margin. With a margin of 10, a button 100 px
    // wide leaves 88 px for the caption.
    const QRect room = button->rect().adjusted(button->textMargin() + 2, 0, 0, 0);
    for (const QString& word : button->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > room.width())
            return QStringLiteral("%1: \"%2\" is wider than %3 px").arg(button->objectName(), word).arg(room.width());
    }
    // The rectangle returned may be taller than the one passed in, which is how surplus lines
    // show.
    const QRect needed = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, button->text());
    if (needed.height() > room.height())
        return QStringLiteral("%1: %2 px of lines in %3 px").arg(button->objectName()).arg(needed.height()).arg(room.height());
    return QString();
}

} // namespace

// Each step of the screen's guide points at the control named for it.
#define VERIFY_GUIDE(screen, page, targets)                                                                     \
    do {                                                                                                        \
        const QString misplaced = GuideMarks::misplacedOn(screen, QStringLiteral(page), targets);               \
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));                                                   \
    } while (false)

// Each test puts a screen under the frame, brings it into the state to be pictured, checks it and
// then saves it. The settings are made fresh once for the whole run and not before each test, so a
// test that changes them in a way that would show elsewhere has to put them back itself.
class SettingsScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgram();
        freshSettings();
        // Started once, before the first screen is made, and shared by all the tests.
        Tavix::Pool::instance()->start();
    }

    void shouldShowTheHub()
    {
        TavixSettings hub;
        QVERIFY(showAsWindow(&hub));
        VERIFY_SCREEN(&hub);
        QVERIFY(Screenshots::save(&hub, QStringLiteral("TavixSettings.png")));
        // The names stand in the order of the guide's steps, one for each step; a control that
        // serves several steps is named again each time, as in the guides further down.
        VERIFY_GUIDE(&hub, "todo_manager_settings-lite.qml",
                     (QStringList{"settingsAlarmButton", "backgroundSettingsButton", "settingsOtherButton",
                                  "settingsFieldtypeButton"}));
    }

    void shouldShowTheAlarmSettingsWithALevelPicked()
    {
        AlarmSettings screen;
        QVERIFY(showAsWindow(&screen));
        QTest::mouseClick(screen.findChild<TextureButton*>(QStringLiteral("thirdLevelButton")), Qt::LeftButton);
        // The play button is waited for, so the picture is not taken before the screen has
        // answered the click on the level.
        QTRY_VERIFY(screen.findChild<TextureButton*>(QStringLiteral("playControlButton"))->isVisible());
        QVERIFY(screen.findChild<TextureButton*>(QStringLiteral("thirdLevelButton"))->isChecked());
        // The four levels speak in the screen's one font, each caption whole.
        for (const char* name : {"firstLevelButton", "secondLevelButton", "thirdLevelButton", "fourthLevelButton"}) {
            const auto* level = screen.findChild<TextureButton*>(QLatin1String(name));
            QCOMPARE(level->font().family(), ThemeFont::family());
            QCOMPARE(level->font().pointSize(), 20);
            // The caption is measured with the button's own font, so the family and size are
            // compared first; a smaller font would make the caption fit and hide the problem.
            const QString problem = captionProblem(level);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        VERIFY_SCREEN(&screen);
        QVERIFY(Screenshots::save(&screen, QStringLiteral("AlarmSettings.png")));
    }

    void shouldShowIntervalsWholeAtTheThemeSize_data()
    {
        // The level is the index into the four level buttons, counted from 0. A hundred weeks are
        // 100 x 604800 = 60480000 seconds, and 23 hours are 23 x 3600 = 82800; 0 adds nothing and
        // leaves the default intervals.
        QTest::addColumn<int>("addedSeconds");
        QTest::addColumn<int>("level");
        QTest::newRow("default intervals") << 0 << 2;
        QTest::newRow("a hundred weeks added") << 60480000 << 0;
        QTest::newRow("23 hours added") << 82800 << 3;
    }

    void shouldShowIntervalsWholeAtTheThemeSize()
    {
        QFETCH(int, addedSeconds);
        QFETCH(int, level);
        // Each row starts from fresh settings, or the interval added by the row before would still
        // be in the lists.
        freshSettings();
        if (addedSeconds > 0) {
            QVERIFY(Config::instance()->addAlarmInterval(addedSeconds));
            // The level the row picks gets the new interval as its time before the start, so the
            // selector has to show the added text itself and not just offer it. Both changes come
            // before the screen is made.
            Config::instance()->alarmBeforeStartTimes[level] = addedSeconds;
        }
        AlarmSettings screen;
        QVERIFY(showAsWindow(&screen));
        const char* levels[] = {"firstLevelButton", "secondLevelButton", "thirdLevelButton", "fourthLevelButton"};
        // The selectors show the values of the picked level, so the level given by the row is
        // clicked before they are read.
        QTest::mouseClick(screen.findChild<TextureButton*>(QLatin1String(levels[level])), Qt::LeftButton);
        const QStringList intervals = screen.findChild<TextureButton*>(QStringLiteral("intervalsButton"))->items();
        const int end = 44; // the chooser image's right end with its drop-down mark
        for (const char* name : {"alarmBeforeStartButton", "repeatEveryButton"}) {
            const auto* selector = screen.findChild<TextureButton*>(QLatin1String(name));
            QCOMPARE(selector->font().family(), ThemeFont::family());
            QCOMPARE(selector->font().pointSize(), 20);
            // The selector's corner is mapped to the screen, as its own position counts from its
            // parent; the whole selector must lie inside.
            QVERIFY(screen.rect().contains(QRect(selector->mapTo(&screen, QPoint()), selector->size())));
            const QFontMetrics metrics(selector->font());
            // What is left for one line of text: the width less the margin, the 2 px before the
            // text and the drop-down end. A selector of 300 px with a margin of 10 would leave 300
            // - 10 - 2 - 44 = 244 px.
            const int room = selector->width() - selector->textMargin() - 2 - end;
            // The selector's present text is measured too, in case it is not among the offered
            // intervals.
            for (const QString& text : intervals + QStringList{selector->text()})
                QVERIFY2(metrics.horizontalAdvance(text) <= room,
                         qPrintable(QStringLiteral("%1: \"%2\" in %3 px").arg(QLatin1String(name), text).arg(room)));
        }
        // Ties the two parts together: the level's own time must be shown with the same text under
        // which the added interval is offered.
        if (addedSeconds > 0)
            QVERIFY(intervals.contains(screen.findChild<TextureButton*>(QStringLiteral("alarmBeforeStartButton"))->text()));
        // The captions beside them show whole, on two lines where they must.
        for (const char* name : {"label_2", "label_3"}) {
            const auto* caption = screen.findChild<QLabel*>(QLatin1String(name));
            // Twice the margin comes off in each direction, once on each side, as the label keeps
            // its text clear of it.
            const QRect room = caption->contentsRect().adjusted(caption->margin(), caption->margin(), -caption->margin(), -caption->margin());
            const QRect needed = caption->fontMetrics().boundingRect(room, Qt::TextWordWrap, caption->text());
            // The width catches a single word too long to wrap, the height a caption that needs
            // more lines than the label has room for.
            QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                     qPrintable(QStringLiteral("%1 needs %2x%3 in %4x%5").arg(QLatin1String(name)).arg(needed.width())
                                    .arg(needed.height()).arg(room.width()).arg(room.height())));
        }
        VERIFY_SCREEN(&screen);
        // Takes the added interval out again, so the later tests meet the default settings.
        freshSettings();
    }

    void shouldShowTheIntervalDialog()
    {
        AlarmSettings screen;
        QVERIFY(showAsWindow(&screen));
        QTest::mouseClick(screen.findChild<TextureButton*>(QStringLiteral("addIntervalButton")), Qt::LeftButton);
        // The dialog is looked up right after the click, so opening it must not hold up the caller
        // until it is closed.
        auto* dialog = screen.findChild<AlarmIntervalAddDialog*>();
        QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
        VERIFY_SCREEN(dialog);
        QVERIFY(Screenshots::saveOver(dialog, &screen, QStringLiteral("AlarmIntervalAddDialog.png")));
    }

    void shouldShowTheActionSettings_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("adding") << false;
        QTest::newRow("deleting") << true;
    }

    void shouldShowTheActionSettings()
    {
        QFETCH(bool, deleting);
        FieldtypeSettings screen;
        QVERIFY(showAsWindow(&screen));
        QListWidget* list = screen.findChild<QListWidget*>();
        if (deleting) {
            // The action switches the screen into its deleting mode, in which the list takes more
            // than one selected row.
            screen.findChild<QAction*>(QStringLiteral("deleteAction"))->trigger();
            for (int row : {1, 3})
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
            // Both rows must stay selected: the second click adds to the selection and does not
            // replace it.
            QCOMPARE(list->selectedItems().size(), 2);
        } else {
            // The text is only typed and not added, so the list of actions stays as it was for the
            // row that follows.
            screen.findChild<QLineEdit*>(QStringLiteral("newActionEdit"))->setText(QStringLiteral("Water the"));
        }
        VERIFY_SCREEN(&screen);
        QVERIFY(Screenshots::save(&screen, deleting ? QStringLiteral("FieldtypeSettings-delete.png") : QStringLiteral("FieldtypeSettings.png")));
        // Each mode has its own guide page with its own steps, so the targets differ too.
        if (deleting)
            VERIFY_GUIDE(&screen, "new_action_delete.qml",
                         (QStringList{"actionsListWidget", "actionsListWidget", "deleteActionsButton", "", ""}));
        else
            VERIFY_GUIDE(&screen, "new_action.qml",
                         (QStringList{"actionsListWidget", "actionsListWidget", "newActionEdit", "addActionButton",
                                      "actionsListWidget", ""}));
    }

    void shouldShowTheRegionalSettings()
    {
        RegionalSettings screen;
        QVERIFY(showAsWindow(&screen));
        QTest::mouseClick(screen.findChild<QRadioButton*>(QStringLiteral("weekStartSundayButton")), Qt::LeftButton);
        // The longest zone picked: every zone shows whole left of the drop-down end.
        auto* zones = screen.findChild<TimeZoneMenu*>(QStringLiteral("timeZoneMenu"));
        zones->setTimeZone(QStringLiteral("-03:00"));
        // The width of the drop-down end is taken from the theme's picture, so the room for the
        // text follows the theme.
        const int end = ThemeEngine::instance()->pixmap(QStringLiteral("ComboBoxEndNormal")).width();
        // Returns the entries that do not fit between the text's left edge and the drop-down end.
        // All of them are named in the message, one on each line, and not just the first.
        const QStringList cut = ScreenCheck::cutEntries(zones, zones->items(), zones->textMargin() + 2, end);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        VERIFY_SCREEN(&screen);
        QVERIFY(Screenshots::save(&screen, QStringLiteral("RegionalSettings.png")));
        VERIFY_GUIDE(&screen, "regional_settings.qml",
                     (QStringList{"languageSelector", "timeZoneMenu", "weekStartMondayButton", "weekStartSundayButton"}));
    }

    void shouldShowTheInstalledBackgroundsWithTheMarker()
    {
        const QDir installed(BackgroundSettings::installedFolder());
        // Sorted by name, so the first picture here is the one expected in the first row of the
        // screen's list.
        const QStringList pictures = installed.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        QVERIFY2(pictures.size() >= 3, qPrintable(installed.path()));
        // Set before the screen is made, so that its first row comes up marked as the active one.
        Config::instance()->setBackgroundImagePath(installed.filePath(pictures.at(0)));
        BackgroundSettings screen;
        QVERIFY(showAsWindow(&screen));
        auto* list = screen.findChild<QListWidget*>(QStringLiteral("bgImageList"));
        QVERIFY(list->item(0)->text().endsWith(QStringLiteral("(Active)")));
        // A row that is not active must have its small picture too.
        QVERIFY(!list->item(1)->icon().isNull());
        VERIFY_SCREEN(&screen);
        QVERIFY(Screenshots::save(&screen, QStringLiteral("BackgroundSettings.png")));
        VERIFY_GUIDE(&screen, "background.qml", (QStringList{"bgImageList", "bgImageList", "bgImageList"}));
        // The path lives in the shared Config and would otherwise stay chosen for the tests that
        // follow.
        Config::instance()->setBackgroundImagePath(QString());
    }

    void shouldShowTheEmptyBackgroundList()
    {
        QTemporaryDir nothingInstalled;
        // The override counts for the whole process and has to be in place before the screen looks
        // for its pictures.
        Tavix::Paths::setShareDirOverride(nothingInstalled.path());
        BackgroundSettings screen;
        // The result is only kept here and checked after the override is gone: a failing QVERIFY
        // leaves the function at once and would let the empty folder stand for the later tests.
        const bool shown = showAsWindow(&screen);
        // Taken while the override still holds; this same picture is examined and saved below.
        const QImage shot = screen.grab().toImage();
        Tavix::Paths::setShareDirOverride(QString());
        QVERIFY(shown);
        QCOMPARE(screen.findChild<QListWidget*>()->count(), 0);
        // The words are white, in the middle of the screen.
        int white = 0;
        // Looks along one line at half the height, over the 400 pixels from x = 200 to 599, and
        // counts those lighter than 240 of 255. More than ten of them mean that letters cross the
        // middle.
        for (int x = 200; x < 600; ++x)
            white += shot.pixelColor(x, shot.height() / 2).lightness() > 240 ? 1 : 0;
        QVERIFY(white > 10);
        VERIFY_SCREEN(&screen);
        QVERIFY(Screenshots::save(&screen, shot, QStringLiteral("BackgroundSettings-empty.png")));
    }

    void shouldShowTheAboutPage()
    {
        AboutWidget page;
        // Nothing is clicked on this page, as a tap closes it.
        QVERIFY(showAsWindow(&page));
        VERIFY_SCREEN(&page);
        QVERIFY(Screenshots::save(&page, QStringLiteral("AboutWidget.png")));
    }

    void shouldShowTheDatabaseSettings()
    {
        DatabaseSettings screen;
        QVERIFY(showAsWindow(&screen));
        VERIFY_SCREEN(&screen);
        QVERIFY(Screenshots::save(&screen, QStringLiteral("DatabaseSettings.png")));
    }
};

// Makes a QApplication, which the widgets need before the first screen is built.
QTEST_MAIN(SettingsScreenshotTest)
#include "settingsscreenshottest.moc"
