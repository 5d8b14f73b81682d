// The background chooser: which files of the two folders it lists and in what order,
// the marker of the picture in use, and a tap that saves the choice and repaints.
#include "BackgroundSettings.h"
#include "FakeDBusService.h"
#include "IconButton.h"
#include "LogCapture.h"
#include "NativeWindow.h"
#include "Paths.h"
#include "SettingsFixture.h"
#include "TavixSettings.h"
#include "ThemeFont.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <unistd.h>

using namespace SettingsFixture;

namespace {

// A picture of one colour.
bool makePicture(const QString& path, const QColor& colour = Qt::darkCyan, const QSize& size = QSize(40, 24))
{
    // QImage::save() does not create folders, so the parent path is made first; mkpath() also
    // succeeds when it already exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The format follows the lower-cased suffix: "jpg" gives JPEG, anything else PNG. So "a.PNG"
    // is a true PNG, and "notes.txt" holds valid PNG data too, which leaves its name as the only
    // ground for not listing it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return image.save(path, suffix == QLatin1String("jpg") ? "JPEG" : "PNG");
}

// processEvents() alone may leave deleteLater() requests pending, so they are sent explicitly
// first. The second call then delivers what those destructors posted.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Each test writes its pictures first and builds the screen afterwards, because the expected rows
// are those found when the screen is made and shown.
class BackgroundSettingsTest : public QObject
{
    Q_OBJECT

    Config* config = Config::instance();
    // Replaced for each test; resetting the pointer deletes the former directory together with its
    // files.
    QScopedPointer<QTemporaryDir> share;

    // The folder is asked for at each call and not kept in a field, since init() sets another
    // share directory for each test.
    QString installed(const QString& name) const { return BackgroundSettings::installedFolder() + '/' + name; }
    QString own(const QString& name) const { return BackgroundSettings::userFolder() + '/' + name; }

    // Found by object name. The helpers below use the result unchecked, so the name must match the
    // one in the screen.
    static QListWidget* list(QWidget* screen) { return screen->findChild<QListWidget*>("bgImageList"); }

    // Row texts from top to bottom. The marker is part of the text, so the entry in use reads "2
    // (Active)".
    static QStringList texts(QWidget* screen)
    {
        QStringList result;
        for (int row = 0; row < list(screen)->count(); ++row)
            result << list(screen)->item(row)->text();
        return result;
    }

    // visualItemRect() is in viewport coordinates, hence the click on the viewport. Without
    // scrolling first, the centre of a row further down would lie outside it and the click would
    // miss.
    static void tapRow(QWidget* screen, int row)
    {
        QListWidget* view = list(screen);
        view->scrollToItem(view->item(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(row)).center());
    }

    // Returns false when the window is not exposed in time; the caller checks it, so that a
    // failure ends the test itself. Grabs and row rectangles rely on the size set before showing.
    static bool showScreen(QWidget* screen)
    {
        screen->resize(800, 424);
        screen->show();
        return QTest::qWaitForWindowExposed(screen);
    }

private slots:
    void initTestCase()
    {
        prepareProgram();
    }

    void init()
    {
        freshSettings();
        // The new directory must exist before its path is set as the override.
        share.reset(new QTemporaryDir);
        Tavix::Paths::setShareDirOverride(share->path());
        // Pictures that an earlier test wrote with own() would otherwise turn up in the next list.
        QDir(BackgroundSettings::userFolder()).removeRecursively();
    }

    // QtTest runs this after failed tests as well, so an override does not outlast the test that
    // needed it.
    void cleanup()
    {
        Tavix::Paths::setShareDirOverride(QString());
    }

    void shouldSayThatNothingIsInstalledWithoutPictures()
    {
        BackgroundSettings screen;
        QVERIFY(showScreen(&screen));
        QCOMPARE(list(&screen)->count(), 0);
        QCOMPARE(screen.windowTitle(), QStringLiteral("Themes"));

        // The white words lie in the middle of the screen, over the background.
        const QImage shot = screen.grab().toImage();
        // The same font size as the expected words, so that the rectangle computed from its
        // metrics covers the place where they are drawn.
        const QFontMetrics metrics(ThemeFont::font(32));
        const QRect words = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                                metrics.size(0, QStringLiteral("No installed backgrounds found.")),
                                                screen.rect());
        int white = 0;
        // Counting nearly white pixels shows that text was drawn there without depending on the
        // exact shape of the letters or their smoothed edges.
        for (int x = words.left(); x <= words.right(); ++x) {
            for (int y = words.top(); y <= words.bottom(); ++y)
                white += shot.pixelColor(x, y).lightness() > 240 ? 1 : 0;
        }
        QVERIFY(white > 50);
        // The corner must not be white, or a plain white screen would pass the count above.
        QCOMPARE(shot.pixelColor(5, 5).lightness() > 240, false);
    }

    void shouldListPicturesByCharacterCode()
    {
        // Three of these names qualify. "A" (65) comes before "a" (97) and "b" (98), the
        // upper-case suffix counts, and the hidden file and the .txt file are left out.
        for (const char* name : {"b.png", "A.jpg", "a.PNG", ".x.png", "notes.txt"})
            QVERIFY(makePicture(installed(QString::fromLatin1(name))));
        // A folder with a picture's suffix must not be listed either.
        QVERIFY(QDir().mkpath(installed("dir.jpg")));
        BackgroundSettings screen;
        QVERIFY(showScreen(&screen));
        QCOMPARE(texts(&screen), QStringList({"A", "a", "b"}));
        // The text lacks the suffix, so the full path is kept in the user role.
        QCOMPARE(list(&screen)->item(0)->data(Qt::UserRole).toString(), installed("A.jpg"));
    }

    // Sorting works within each folder: "beach" stays behind the installed "sea". Equal names in
    // both folders give two rows, told apart only by their paths.
    void shouldListTheInstalledFolderFirst()
    {
        QVERIFY(makePicture(installed("sea.png")));
        QVERIFY(makePicture(own("sea.png")));
        QVERIFY(makePicture(own("beach.jpg")));
        BackgroundSettings screen;
        QVERIFY(showScreen(&screen));
        QCOMPARE(texts(&screen), QStringList({"sea", "beach", "sea"}));
        QCOMPARE(list(&screen)->item(0)->data(Qt::UserRole).toString(), installed("sea.png"));
        QCOMPARE(list(&screen)->item(2)->data(Qt::UserRole).toString(), own("sea.png"));
    }

    void shouldShowThumbnailsAndKeepUndecodableFiles()
    {
        QVERIFY(makePicture(installed("wide.png"), Qt::red, QSize(1200, 300)));
        QFile broken(installed("broken.jpg"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("no picture here");
        broken.close();
        BackgroundSettings screen;
        QVERIFY(showScreen(&screen));
        QCOMPARE(texts(&screen), QStringList({"broken", "wide"}));
        QVERIFY(list(&screen)->item(0)->icon().isNull());
        const QIcon icon = list(&screen)->item(1)->icon();
        // The thumbnail keeps the proportions: 1200 x 300 divided by 4 is 300 x 75.
        QCOMPARE(icon.availableSizes().value(0), QSize(300, 75));
        QCOMPARE(list(&screen)->item(1)->font().pointSize(), 24);
    }

    void shouldMarkThePictureInUseAndMoveTheMarkerOnATap()
    {
        for (const char* name : {"1.png", "2.png", "3.png", "4.png", "5.png"})
            QVERIFY(makePicture(installed(QString::fromLatin1(name))));
        for (const char* name : {"a.png", "b.png", "c.png"})
            QVERIFY(makePicture(own(QString::fromLatin1(name))));
        // Set before the screen is built. Five installed pictures take rows 0 to 4 and a, b, c
        // rows 5 to 7, so the marker is expected at row 7.
        config->setBackgroundImagePath(own("c.png"));
        BackgroundSettings screen;
        QVERIFY(showScreen(&screen));
        QCOMPARE(texts(&screen).filter("(Active)"), QStringList{"c    (Active)"});
        QCOMPARE(texts(&screen).indexOf("c    (Active)"), 7);

        tapRow(&screen, 1);
        QCOMPARE(texts(&screen), QStringList({"1", "2    (Active)", "3", "4", "5", "a", "b", "c"}));
        // A tap changes both the running configuration and the stored settings, with no further
        // step such as closing the screen.
        QCOMPARE(config->backgroundImagePath(), installed("2.png"));
        QCOMPARE(storedValue("Theme/BackgroundImagePath").toString(), installed("2.png"));

        // The marked entry again: still one marker.
        tapRow(&screen, 1);
        QCOMPARE(texts(&screen).filter("(Active)"), QStringList{"2    (Active)"});

        // Showing the screen again must neither list the pictures twice nor lose the marker.
        screen.hide();
        screen.show();
        QCOMPARE(texts(&screen), QStringList({"1", "2    (Active)", "3", "4", "5", "a", "b", "c"}));
    }

    void shouldMarkOnlyTheTappedEntryWhenNoneWasInUse()
    {
        QVERIFY(makePicture(installed("1.png")));
        QVERIFY(makePicture(installed("2.png")));
        // This path matches no row, so the tap has no former marker to take away and must leave
        // the other row's text alone.
        config->setBackgroundImagePath(QStringLiteral("/nowhere/gone.png"));
        BackgroundSettings screen;
        QVERIFY(showScreen(&screen));
        QCOMPARE(texts(&screen), QStringList({"1", "2"}));
        tapRow(&screen, 0);
        QCOMPARE(texts(&screen), QStringList({"1    (Active)", "2"}));
    }

    void shouldRepaintAnOpenHubWithTheTappedPicture()
    {
        QVERIFY(makePicture(installed("red.png"), QColor(200, 20, 30)));
        auto* home = new NativeWindow<QWidget>(nullptr);
        home->contentWidget()->resize(800, 480);
        home->show();
        FakeDBusService* notes = FakeDBusService::notifications(this);
        QVERIFY(notes->start());
        auto* hub = new TavixSettings;
        new NativeWindow<TavixSettings>(hub, home);
        Window::fromWidget(hub)->show();
        QVERIFY(QTest::qWaitForWindowExposed(hub));
        // Clicks are sent only once blocking has ended; QTRY_VERIFY keeps the event loop running
        // meanwhile.
        QTRY_VERIFY(!EventWatcher::isBlocking());
        auto* button = hub->findChild<IconButton*>("backgroundSettingsButton");
        // The click goes to the native window, so the button's centre has to be mapped to the
        // hub's coordinates.
        QTest::mouseClick(hub->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(hub, button->rect().center()));
        auto* screen = hub->findChild<BackgroundSettings*>();
        QVERIFY(screen && QTest::qWaitForWindowExposed(screen));
        QTRY_VERIFY(!EventWatcher::isBlocking());

        tapRow(screen, 0);
        // A point near the lower left edge, where the background is expected to show. PNG is
        // lossless, so the colour can be compared exactly.
        const QColor seen = hub->grab().toImage().pixelColor(3, hub->height() - 4);
        QCOMPARE(seen, QColor(200, 20, 30));
        QCOMPARE(storedValue("Theme/BackgroundImagePath").toString(), installed("red.png"));
        // The windows go first, then their deferred deletions, and the notification service last,
        // so that it outlives them.
        delete home;
        processDeferredDeletes();
        delete notes;
    }

    void shouldSkipAFileThatCannotBeOpened()
    {
        // Permissions do not stop the superuser: "2.png" would open and the list would have three
        // rows.
        if (::geteuid() == 0)
            QSKIP("The superuser opens every file");
        QVERIFY(makePicture(installed("1.png")));
        QVERIFY(makePicture(installed("2.png")));
        QVERIFY(makePicture(installed("3.png")));
        QFile::setPermissions(installed("2.png"), QFileDevice::Permissions());
        // Created before the screen, so that messages logged while it loads its pictures are
        // counted.
        LogCapture log;
        BackgroundSettings screen;
        QVERIFY(showScreen(&screen));
        QCOMPARE(texts(&screen), QStringList({"1", "3"}));
        QCOMPARE(log.count("Cannot open image file"), 1);
    }

    void shouldOfferItsHelpPageAndScrollArea()
    {
        BackgroundSettings screen;
        QVERIFY(showScreen(&screen));
        QCOMPARE(screen.property("HelpOverlayQmlFile").toUrl(), QUrl(QStringLiteral("qrc:/guide/screens/background.qml")));
        QCOMPARE(screen.property("scrollArea").value<QAbstractScrollArea*>(), list(&screen));
    }
};

QTEST_MAIN(BackgroundSettingsTest)
#include "backgroundsettingstest.moc"
