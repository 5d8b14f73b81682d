// The attachment player and the attachment popup as the task editor shows them.
#include "AttachmentPopup.h"
#include "AttachmentsFixture.h"
#include "BinaryPlayer.h"
#include "Contrast.h"
#include "LogCapture.h"
#include "NativeWindow.h"
#include "NewAttachment.h"
#include "Paths.h"
#include "ProgressIndicator.h"
#include "SoundlessMachine.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "StoreLocker.h"
#include "TextEditor.h"
#include "TextureButton.h"
#include "ToneFile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>

#include <phonon/MediaObject>

using namespace AttachmentsFixture;

namespace {

// A loaded machine can take many seconds to decode a picture or start a player.
const int LoadedMachineMs = 60000;

// Encodes a gradient in memory: red grows from left to right, blue from top to bottom, green stays
// at 120. In a picture 640 wide, x = 320 gives red 320 * 255 / 640 = 127.
QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A QImage made from a size and a format starts with undefined pixels, so the loops set each
    // one.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, 120, y * 255 / height));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The CRC-32 that PNG puts at the end of a chunk, worked out bit by bit without a table. The
// register starts with all bits set and is inverted at the end; without either step a decoder
// would reject the chunk.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // The cast matters where char is signed: the byte 0x89 would otherwise widen to 0xFFFFFF89
        // and disturb the upper 24 bits.
        crc ^= quint8(byte);
        // The subtraction replaces a branch: a low bit of 1 gives a mask of all ones, so the
        // polynomial is mixed in, and a low bit of 0 gives a mask of 0, so the step is a plain
        // shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    // The first byte is a QByteArray so that each + appends a character instead of adding
    // integers. Converting to char keeps the low eight bits of each shift: 30000 is 0x7530 and
    // becomes the bytes 00 00 75 30.
    return QByteArray(1, char(value >> 24)) + char(value >> 16) + char(value >> 8) + char(value);
}

// The length counts the body alone, while the checksum covers type and body but not the length. An
// empty body, as in IEND, gives length 0 and a checksum of the type only.
QByteArray pngChunk(const QByteArray& type, const QByteArray& body)
{
    return bigEndian(quint32(body.size())) + type + body + bigEndian(crc32(type + body));
}

// A small PNG file that claims a picture of the size: a sound header and one row of
// compressed data, the rest missing.
QByteArray claimedPng(int width, int height)
{
    // The header body is 13 bytes: 4 for the width, 4 for the height and 5 fixed ones. The
    // explicit length of 5 is needed because the literal contains zero bytes, at which a plain
    // conversion would stop.
    const QByteArray header = bigEndian(quint32(width)) + bigEndian(quint32(height)) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // A row is one filter byte and three bytes per pixel, capped at 4096 pixels: a width of 2000
    // gives 6001 bytes, a width of 30000 only 12289. qCompress() puts a four-byte length before
    // the zlib data, which PNG does not have, so mid(4) drops it.
    const QByteArray row = qCompress(QByteArray(1 + 3 * qMin(width, 4096), '\0')).mid(4); // zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", row) + pngChunk("IEND", {});
}

// Adds one attachment to the task and writes it to the database, holding the store's lock over the
// whole sequence. The task is set before the synchronization so that the row is stored with it.
// The order of calls is the order in which the tests expect the pages.
void attach(Tavix::Todo* todo, Tavix::BinaryType type, const QString& note, const QByteArray& data)
{
    Tavix::StoreLocker locker;
    Tavix::Binary* binary = NewAttachment::create(type, note, data);
    binary->setTodo(todo);
    pool()->synchronizeToDatabase();
}

// Searches the whole tree below the parent and gives the first match, or null without one. Pages
// can hold buttons of the same name, so a test with several such pages must choose the visible one
// itself.
TextureButton* button(QWidget* parent, const QString& name)
{
    return parent->findChild<TextureButton*>(name);
}

// Counts the banners with the text, hidden ones included, where noteShown() stops at the first.
// Banners of earlier tests may still exist, so a caller compares the number before and after an
// action.
int noteBanners(const QString& text)
{
    int banners = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* banner = qobject_cast<Tavix::NoteBanner*>(widget);
        banners += banner && banner->text() == text ? 1 : 0;
    }
    return banners;
}

// Saves the whole window and then checks its layout. False means that the picture could not be
// written or that the check found something; the findings go to the log under the picture's name.
bool save(QWidget* screen, const QString& name)
{
    // Lets pending layout and paint events run first, so that the picture shows the state the test
    // has just reached.
    QApplication::processEvents();
    if (!Screenshots::save(screen->window(), name + QStringLiteral(".png")))
        return false;
    const QStringList problems = ScreenCheck::problems(screen->window());
    if (!problems.isEmpty())
        qWarning().noquote() << name << problems.join(QLatin1Char('\n'));
    return problems.isEmpty();
}

} // namespace

class BinaryPlayerTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir sources;
    // Shared by all the tests in this class, so a test that takes the silent sink away has to put
    // it back.
    SoundlessMachine soundless;
    // The window the players open over, made in initTestCase() and deleted in cleanupTestCase().
    NativeWindow<QWidget>* home = nullptr;

    // Pointers into an open player, none of them owned. They must not be used after its window is
    // closed, because the window deletes itself then.
    struct Shown
    {
        BinaryPlayer* player;
        QStackedWidget* stack;
        TextureButton* left;
        TextureButton* right;
    };

    // Opens a player for the task in a window over home. It returns before the pages are built, so
    // callers wait for the stack's count before they look at a page. The window is deleted on
    // close, which is why the tests end by closing it.
    Shown showPlayer(Tavix::Todo* todo)
    {
        auto* player = new BinaryPlayer;
        player->setTodo(todo);
        auto* window = new NativeWindow<BinaryPlayer>(player, home);
        window->setDeleteOnClose();
        window->show();
        return {player, player->findChild<QStackedWidget*>("stackedWidget"), button(player, "leftNaviButton"),
                button(player, "rightNaviButton")};
    }

    // Gives an empty name while the stack has no page yet, so a comparison fails cleanly instead
    // of using a null widget.
    QString currentPageName(const Shown& shown) const
    {
        return shown.stack->currentWidget() ? shown.stack->currentWidget()->objectName() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(soundless.ready());
        pool();
        home = new NativeWindow<QWidget>(nullptr);
        // The size the pictures are fitted to in the tests below: 800 wide and 424 high.
        home->contentWidget()->resize(800, 424);
        home->show();
    }

    void cleanupTestCase() { delete home; }

    void shouldWalkThePagesOfEveryKind()
    {
        const QString tone = sources.filePath("tone.wav");
        QVERIFY(ToneFile::writeTone(tone, 440, 500));
        QFile wav(tone);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        // One attachment for each kind of page, in page order; the two texts differ in that the
        // first has markup and the last has a plain line break.
        Tavix::Todo* todo = storeTodo("Trip");
        attach(todo, Tavix::Picture, "Photo", jpeg(640, 480));
        attach(todo, Tavix::NoType, "notes.bin", "raw");
        attach(todo, Tavix::Text, "Text", "Plain <b>bold</b> text");
        attach(todo, Tavix::Sound, "Sound", wav.readAll());
        attach(todo, Tavix::Text, "Import", "just plain text\nsecond line");

        Shown shown = showPlayer(todo);
        // Only the first page is built on opening; the others follow as the user walks forward, so
        // the count rises by one with each new page.
        QTRY_COMPARE(shown.stack->count(), 1);
        QCOMPARE(currentPageName(shown), QStringLiteral("pictureViewerWidget"));
        QVERIFY(!shown.left->isEnabled());
        QVERIFY(shown.right->isEnabled());
        QVERIFY(save(shown.player, "BinaryPlayer"));
        // The player covers the screen it opened from, with nothing of it beside or below.
        QVERIFY(shown.player->window()->frameGeometry().contains(home->topLevelWidget()->frameGeometry()));
        QCOMPARE(shown.player->size(), shown.player->window()->size());

        // Forward to a page not built yet waits for it with the indicator and no forward.
        shown.right->click();
        // The load runs on another thread and may finish before this check, so either state is
        // right: still waiting with forward disabled, or page two already there.
        QVERIFY(!shown.right->isEnabled() || shown.stack->count() == 2);
        QTRY_COMPARE(shown.stack->count(), 2);
        QCOMPARE(currentPageName(shown), QStringLiteral("placeholderWidget"));
        QVERIFY(shown.stack->currentWidget()->findChild<QLabel*>()->text().contains("notes.bin"));
        QVERIFY(!Tavix::Platform::isProgressIndicatorShown(shown.player->window()));
        QVERIFY(shown.left->isEnabled());

        shown.right->click();
        QTRY_COMPARE(shown.stack->count(), 3);
        QCOMPARE(currentPageName(shown), QStringLiteral("textViewerWidget"));
        QVERIFY(save(shown.player, "BinaryPlayerText"));
        // The text reads on its page: its first line stands out from the ground.
        QWidget* words = shown.stack->currentWidget()->findChild<QTextBrowser*>()->viewport();
        // The top 48 pixels of the text area, moved into window coordinates because the grabbed
        // picture is of the whole window.
        const QRect firstLine(words->mapTo(shown.player->window(), QPoint()), QSize(words->width(), 48));
        QVERIFY(Contrast::ofText(shown.player->window()->grab().toImage(), firstLine) >= 4.5);

        shown.right->click();
        QTRY_COMPARE(shown.stack->count(), 4);
        QCOMPARE(currentPageName(shown), QStringLiteral("musicPlayerWidget"));
        QVERIFY(save(shown.player, "BinaryPlayerSound"));

        shown.right->click();
        QTRY_COMPARE(shown.stack->count(), 5);
        // The line break must survive: shown as HTML, the two lines would run together into one.
        auto* browser = shown.stack->currentWidget()->findChild<QTextBrowser*>();
        QCOMPARE(browser->toPlainText(), QStringLiteral("just plain text\nsecond line"));
        QVERIFY(!shown.right->isEnabled());

        // Going back needs no waiting, since the pages already built stay in the stack: four
        // clicks lead from index 4 to index 0.
        for (int i = 0; i < 4; ++i)
            shown.left->click();
        QCOMPARE(shown.player->currentIndex(), 0);
        QCOMPARE(currentPageName(shown), QStringLiteral("pictureViewerWidget"));
        QVERIFY(!shown.left->isEnabled());
        QVERIFY(shown.right->isEnabled());

        // Attachments added while hidden show up at the next showing.
        QSignalSpy hidden(shown.player, &BinaryPlayer::hidding);
        // Hiding, unlike closing, keeps the player alive, so the same object can be shown again
        // with its pages.
        Window::fromWidget(shown.player)->hide();
        QCOMPARE(hidden.count(), 1);
        attach(todo, Tavix::Text, "Later", "later");
        Window::fromWidget(shown.player)->show();
        // Starting at index 0, four clicks pass over built pages and the fifth asks for the new
        // one, which ends at index 5 of 6 pages.
        for (int i = 0; i < 5; ++i)
            shown.right->click();
        QTRY_COMPARE(shown.stack->count(), 6);
        QCOMPARE(shown.player->currentIndex(), 5);
        Window::fromWidget(shown.player)->close();
    }

    // A short clip made by GStreamer and a WAV: the video renders, a sound played to its
    // end plays again from the start, and hiding the player stops them.
    void shouldPlayTheVideoAndSoundPages()
    {
        const QString clip = sources.filePath("clip.ogv");
        QProcess gst;
        // Twenty frames at 10 a second make a clip of two seconds.
        gst.start("gst-launch-1.0", {"-q", "videotestsrc", "num-buffers=20", "!",
                                     "video/x-raw,width=320,height=240,framerate=10/1", "!", "theoraenc", "!",
                                     "oggmux", "!", "filesink", "location=" + clip});
        // Also false when the program cannot be started, so a machine without gst-launch-1.0 fails
        // here and not later with an empty clip.
        QVERIFY(gst.waitForFinished(60000));
        QCOMPARE(gst.exitCode(), 0);
        QFile video(clip);
        QVERIFY(video.open(QIODevice::ReadOnly));
        const QString tone = sources.filePath("short.wav");
        // Long enough that a position below 1000 ms, checked at the end, tells a fresh start from
        // the end of the sound.
        QVERIFY(ToneFile::writeTone(tone, 660, 1500));
        QFile wav(tone);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        Tavix::Todo* todo = storeTodo("Holiday");
        attach(todo, Tavix::Video, "Clip", video.readAll());
        attach(todo, Tavix::Sound, "Sound", wav.readAll());

        Shown shown = showPlayer(todo);
        QTRY_COMPARE(shown.stack->count(), 1);
        QCOMPARE(currentPageName(shown), QStringLiteral("videoPlayerWidget"));
        // Looked up while the video page is the only one built, so the single media object found
        // must be its own.
        auto* videoMedia = shown.player->findChild<Phonon::MediaObject*>();
        QVERIFY(videoMedia);
        button(shown.player, "PlayerPlayButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(videoMedia->state(), Phonon::PlayingState, LoadedMachineMs);
        QVERIFY(save(shown.player, "BinaryPlayerVideo"));

        shown.right->click();
        QTRY_COMPARE(shown.stack->count(), 2);
        QCOMPARE(currentPageName(shown), QStringLiteral("musicPlayerWidget"));
        // Turning the page stops the video at once; no waiting is allowed for here.
        QCOMPARE(videoMedia->state(), Phonon::StoppedState);
        // Both pages are built now, so the sound's media object is the one that is not the
        // video's.
        Phonon::MediaObject* sound = nullptr;
        for (auto* media : shown.player->findChildren<Phonon::MediaObject*>())
            if (media != videoMedia)
                sound = media;
        QVERIFY(sound);
        // Set up before the click so that the end of a short sound cannot pass unnoticed.
        QSignalSpy finished(sound, &Phonon::MediaObject::finished);
        // The video and the sound page both have a button of this name; only the one on the
        // current page is visible.
        TextureButton* play = nullptr;
        for (auto* candidate : shown.player->findChildren<TextureButton*>("PlayerPlayButton"))
            if (candidate->isVisible())
                play = candidate;
        QVERIFY(play);
        play->click();
        QVERIFY(finished.wait(LoadedMachineMs));
        QTRY_COMPARE(sound->state(), Phonon::StoppedState);
        play->click();
        QTRY_COMPARE_WITH_TIMEOUT(sound->state(), Phonon::PlayingState, LoadedMachineMs);
        // Played again from where it ended, the position would be near 1500 ms.
        QVERIFY(sound->currentTime() < 1000);

        Window::fromWidget(shown.player)->hide();
        QTRY_COMPARE(sound->state(), Phonon::StoppedState);
        Window::fromWidget(shown.player)->close();
    }

    // A voice recording with nowhere to sound: the user reads why, and the page stays at ▶.
    void shouldTellThatASoundCannotPlayWithoutASoundOutput()
    {
        const QString tone = sources.filePath("voice.wav");
        QVERIFY(ToneFile::writeTone(tone, 440, 1000));
        QFile wav(tone);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        Tavix::Todo* todo = storeTodo("Voice memo");
        attach(todo, Tavix::VoiceRecording, "Recording", wav.readAll());
        // Taken away before the player opens, so that the page meets a machine with no output from
        // the beginning.
        soundless.removeSilentSink();
        Shown shown = showPlayer(todo);
        QTRY_COMPARE(shown.stack->count(), 1);
        QCOMPARE(currentPageName(shown), QStringLiteral("musicPlayerWidget"));
        auto* sound = shown.player->findChild<Phonon::MediaObject*>();
        QVERIFY(sound);
        // Remembers even a brief moment of playing, which the state read after the click would no
        // longer show.
        bool played = false;
        connect(sound, &Phonon::MediaObject::stateChanged, this,
                [&played](Phonon::State state) { played = played || state == Phonon::PlayingState; });
        TextureButton* play = button(shown.player, "PlayerPlayButton");
        play->click();
        // Checked without waiting: the note has to appear within the click itself.
        QVERIFY(noteShown("Cannot play the sound: this device has no sound output."));
        QCOMPARE(sound->state(), Phonon::StoppedState);
        QVERIFY(!played);
        // The silent sink belongs to the whole class, so it goes back before the next test.
        soundless.restoreSilentSink();
        Window::fromWidget(shown.player)->close();
    }

    // Without the media plug-in a video or a sound is a page that says it cannot be shown,
    // and the log says why once.
    void shouldShowMediaAsPlaceholdersWithoutTheMediaModule()
    {
        Tavix::Todo* todo = storeTodo("No media");
        // The bytes need not be real media, because without the plug-in they are not played.
        attach(todo, Tavix::Video, "Clip", QByteArray("not played"));
        attach(todo, Tavix::Sound, "Sound", QByteArray("not played"));
        // An empty directory stands in for the share directory, so the plug-in is not found there.
        // The override stays until both pages are built, since the second is made only after the
        // click on forward.
        QTemporaryDir emptyShare;
        Tavix::Paths::setShareDirOverride(emptyShare.path());
        LogCapture log;
        Shown shown = showPlayer(todo);
        QTRY_COMPARE(shown.stack->count(), 1);
        shown.right->click();
        QTRY_COMPARE(shown.stack->count(), 2);
        Tavix::Paths::setShareDirOverride(QString());
        QCOMPARE(currentPageName(shown), QStringLiteral("placeholderWidget"));
        QCOMPARE(shown.stack->widget(0)->objectName(), QStringLiteral("placeholderWidget"));
        QVERIFY(!shown.player->findChild<MediaPlayback*>());
        // Two media pages but one line: the reason is logged once, not once for each page.
        QCOMPARE(log.plainLines().filter("libtavix-media.so cannot be loaded").size(), 1);
        Window::fromWidget(shown.player)->close();
    }

    void shouldSlideTheToolBarOutWhenIdleAndBackOnATouch()
    {
        Tavix::Todo* todo = storeTodo("Idle");
        attach(todo, Tavix::Picture, "Photo", jpeg(320, 240));
        Shown shown = showPlayer(todo);
        QTRY_COMPARE(shown.stack->count(), 1);
        auto* toolbar = shown.player->findChild<QWidget*>("toolbarWidget");
        // Taken while the bar is still at rest in view, to compare with its place after the touch.
        const QRect shownRect = toolbar->geometry();
        // The idle timer's ticks, without waiting for them.
        for (int tick = 0; tick < 12; ++tick)
            QMetaObject::invokeMethod(shown.player, "slideTimerTimeout");
        // A top edge at or below the player's height puts the whole bar out of sight. The slide
        // takes time, so the check is repeated until it holds.
        QTRY_VERIFY(toolbar->geometry().top() >= shown.player->height());
        // Sent to the native window and not to a widget, so the press takes the way of a real
        // touch. The bar must be back by the time the press returns.
        QTest::mousePress(shown.player->windowHandle(), Qt::LeftButton, {}, QPoint(200, 100));
        QCOMPARE(toolbar->geometry(), shownRect);
        QTest::mouseRelease(shown.player->windowHandle(), Qt::LeftButton, {}, QPoint(200, 100));
        Window::fromWidget(shown.player)->close();
    }

    // Clicks "first" the given number of times, then "then"; a row with 0 as its second count
    // never looks up the second button. The picture starts at factor 1.0 and a click changes it by
    // 0.2, so the floor is reached after 4 clicks and the ceiling after 5; the rest of the 10 must
    // change nothing.
    void shouldBoundTheZoom_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("thenSteps");
        QTest::addColumn<float>("factor");
        QTest::newRow("out to the floor") << "PlayerZoomOutButton" << 10 << "" << 0 << 0.2f;
        QTest::newRow("in to the ceiling") << "PlayerZoomInButton" << 10 << "" << 0 << 2.0f;
        // Three steps in lead to 1.6, so the button for own size has something to undo.
        QTest::newRow("own size") << "PlayerZoomInButton" << 3 << "PlayerZoomFullButton" << 1 << 1.0f;
    }

    void shouldBoundTheZoom()
    {
        QFETCH(QString, first);
        QFETCH(int, steps);
        QFETCH(QString, then);
        QFETCH(int, thenSteps);
        QFETCH(float, factor);
        Tavix::Todo* todo = storeTodo("Zoom");
        // As high as the player, so the picture opens fitted at exactly 1.0.
        attach(todo, Tavix::Picture, "Photo", jpeg(400, 424));
        Shown shown = showPlayer(todo);
        QTRY_COMPARE(shown.stack->count(), 1);
        for (int i = 0; i < steps; ++i)
            button(shown.player, first)->click();
        for (int i = 0; i < thenSteps; ++i)
            button(shown.player, then)->click();
        // Each step is decoded on the loader thread and shown when it arrives.
        QTRY_VERIFY(qAbs(shown.player->zoomFactor(0) - factor) < 0.001f);
        auto* label = shown.stack->currentWidget()->findChild<QLabel*>();
        // The shown height follows the factor, cut to whole pixels: 0.2 * 424 = 84.8 gives 84, and
        // 2.0 gives 848.
        QTRY_COMPARE(label->pixmap(Qt::ReturnByValue).height(), int(factor * 424));
        Window::fromWidget(shown.player)->close();
    }

    void shouldFitAWidePictureToTheWidth()
    {
        Tavix::Todo* todo = storeTodo("Wide");
        // The width decides the fit: 800 / 1600 = 0.5, which makes the picture 200 high, well
        // within 424. One step out leaves 0.3, a width of 480.
        attach(todo, Tavix::Picture, "Panorama", jpeg(1600, 400));
        // Bytes that are no picture end in a placeholder and do not hold up the page before them.
        attach(todo, Tavix::Picture, "Broken", "not a picture");
        Shown shown = showPlayer(todo);
        QTRY_COMPARE(shown.stack->count(), 1);
        auto* label = shown.stack->currentWidget()->findChild<QLabel*>();
        QCOMPARE(label->pixmap(Qt::ReturnByValue).width(), shown.player->width());
        QCOMPARE(shown.player->zoomFactor(0), 0.5f);
        button(shown.player, "PlayerZoomOutButton")->click();
        QTRY_COMPARE(label->pixmap(Qt::ReturnByValue).width(), int(0.3f * 1600));
        shown.right->click();
        QTRY_COMPARE(shown.stack->count(), 2);
        QCOMPARE(currentPageName(shown), QStringLiteral("placeholderWidget"));
        Window::fromWidget(shown.player)->close();
    }

    // Pictures whose header claims more than can be shown are refused from the header
    // alone, sooner than a big good picture (timed beside it) shows, with the page that
    // says so; the task's good picture still shows.
    void shouldRefuseAPictureTooLargeToShow_data()
    {
        // An empty "logged" leaves the kind of page open: a picture cut short may show in part or
        // not at all, so these rows check only the time and that the next picture shows.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("logged");
        QTest::newRow("PNG claiming 30000 x 30000") << claimedPng(30000, 30000) << "too large to show";
        QTest::newRow("PNG claiming 100000 x 1000") << claimedPng(100000, 1000) << "too large to show";
        QTest::newRow("PNG cut after its first row") << claimedPng(2000, 2000) << QString();
        QTest::newRow("JPEG cut in half") << jpeg(400, 424).left(600) << QString();
    }

    void shouldRefuseAPictureTooLargeToShow()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, logged);
        // Built on the first row and kept for the others, since drawing and compressing nine
        // million pixels each time would slow the test.
        static const QByteArray big = [] {
            QImage picture(3000, 3000, QImage::Format_RGB32);
            picture.fill(qRgb(40, 120, 200));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            return png;
        }();
        Tavix::Todo* reference = storeTodo("Big good picture");
        attach(reference, Tavix::Picture, "Big", big);
        // Started after the picture is stored, so it measures opening the player, decoding and
        // closing. Taken on the same machine just before the real measurement, it makes a limit
        // that grows with the load instead of a fixed one.
        QElapsedTimer referenceTimer;
        referenceTimer.start();
        {
            Shown shown = showPlayer(reference);
            QTRY_COMPARE_WITH_TIMEOUT(shown.stack->count(), 1, LoadedMachineMs);
            QCOMPARE(currentPageName(shown), QStringLiteral("pictureViewerWidget"));
            Window::fromWidget(shown.player)->close();
        }
        const qint64 referenceMs = referenceTimer.elapsed();

        Tavix::Todo* todo = storeTodo("Hostile picture");
        // First in the task, so it is the page the player loads on opening; the good picture
        // behind it proves that the loader goes on afterwards.
        attach(todo, Tavix::Picture, "Hostile", data);
        attach(todo, Tavix::Picture, "Good", jpeg(400, 424));
        LogCapture log;
        QElapsedTimer timer;
        timer.start();
        Shown shown = showPlayer(todo);
        QTRY_COMPARE_WITH_TIMEOUT(shown.stack->count(), 1, LoadedMachineMs);
        QVERIFY2(timer.elapsed() <= referenceMs,
                 qPrintable(QStringLiteral("%1 ms against %2 ms for a big good picture").arg(timer.elapsed()).arg(referenceMs)));
        if (!logged.isEmpty()) {
            QCOMPARE(currentPageName(shown), QStringLiteral("placeholderWidget"));
            QCOMPARE(log.plainLines().filter(logged).size(), 1);
        }
        shown.right->click();
        QTRY_COMPARE(shown.stack->count(), 2);
        QCOMPARE(currentPageName(shown), QStringLiteral("pictureViewerWidget"));
        Window::fromWidget(shown.player)->close();
    }

    // A big picture is decoded on the loader thread: the interface keeps answering while
    // it decodes, and the page shows the picture fitted once it has arrived. Decoded on the
    // interface's thread, one pause would last nearly the whole wait; beside the loader
    // thread the interface only waits its turn on a busy machine, a small share of it.
    void shouldKeepTheInterfaceAnsweringWhileABigPictureDecodes()
    {
        QImage poster(7000, 7000, QImage::Format_RGB32); // 49 million pixels, under the limit
        poster.fill(qRgb(40, 120, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(poster.save(&buffer, "PNG"));
        // Gives back the pixels, 7000 * 7000 * 4 = 196 million bytes, before the decoder needs as
        // much again.
        poster = QImage();
        Tavix::Todo* todo = storeTodo("Big picture");
        attach(todo, Tavix::Picture, "Poster", png);

        Shown shown = showPlayer(todo);
        // Starts after showPlayer() returns, so the time spent opening the window is not counted
        // as a pause.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(10);
        // The timer fires only when the interface's event loop runs, so the gap between two ticks
        // is how long it was held up. About 10 ms is normal; the longest gap is kept.
        connect(&ticker, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            longest = qMax(longest, now - last);
            last = now;
        });
        ticker.start();
        QTRY_COMPARE_WITH_TIMEOUT(shown.stack->count(), 1, LoadedMachineMs);
        ticker.stop();
        const qint64 waited = clock.elapsed();
        // The limit is a share of the wait, not a fixed time: in a wait of 2000 ms no pause may
        // reach 500 ms.
        QVERIFY2(longest < waited / 4, qPrintable(QStringLiteral("longest pause %1 ms of %2 ms").arg(longest).arg(waited)));
        QCOMPARE(currentPageName(shown), QStringLiteral("pictureViewerWidget"));
        auto* label = shown.stack->currentWidget()->findChild<QLabel*>();
        // The height decides the fit of a square picture in 800 x 424.
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(424, 424));

        // A zoom step decodes there too.
        const qint64 zoomed = clock.elapsed();
        // Moved to the present, or the first tick would count the time the timer stood still as
        // one long pause.
        last = zoomed;
        longest = 0;
        ticker.start();
        button(shown.player, "PlayerZoomInButton")->click();
        // The fitted factor is 424 / 7000, about 0.06; one step adds 0.2, which makes the picture
        // about 1824 pixels high.
        QTRY_COMPARE_WITH_TIMEOUT(label->pixmap(Qt::ReturnByValue).height(), int((424.0f / 7000 + 0.2f) * 7000),
                                  LoadedMachineMs);
        ticker.stop();
        const qint64 zoomWaited = clock.elapsed() - zoomed;
        QVERIFY2(longest < zoomWaited / 4,
                 qPrintable(QStringLiteral("longest pause %1 ms of %2 ms while zooming").arg(longest).arg(zoomWaited)));
        Window::fromWidget(shown.player)->close();
    }

    // The popup is one shared object and Qt Test runs the slots in their order here, so this test
    // must stay ahead of those that set a count.
    void shouldStartTheBrowseCountAtZero()
    {
        AttachmentPopup* popup = AttachmentPopup::instance();
        QCOMPARE(popup->findChild<QLabel*>("browseLabel")->text(), QStringLiteral("Browse (0)"));
        popup->setAttachmentCount(4);
        QCOMPARE(popup->findChild<QLabel*>("browseLabel")->text(), QStringLiteral("Browse (4)"));
    }

    // The count serves three checks: how far the label rises, how many notes appear and how many
    // rows are stored.
    void shouldAnnounceOnlyAnAttachedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("text") << "Milk and bread" << 1;
        QTest::newRow("empty") << "" << 0;
    }

    void shouldAnnounceOnlyAnAttachedText()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        Tavix::Todo* todo = storeTodo("Shopping");
        AttachmentPopup* popup = AttachmentPopup::instance();
        popup->setTodo(todo);
        // The shared popup still carries the count of the test or row before, so it is set back
        // before the label is compared.
        popup->setAttachmentCount(0);
        popup->show();
        // Hides the popup and opens a text editor in a window of its own.
        button(popup, "textButton")->click();
        QVERIFY(!popup->isVisible());
        // The popup hands out no pointer to its editor, so it is searched for among the top-level
        // windows; the check for visibility passes over editors that are not on show.
        TextEditor* editor = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = widget->findChild<TextEditor*>())
                if (found->isVisible())
                    editor = found;
        QVERIFY(editor);
        // A second Add Text while the editor shows opens nothing more.
        popup->show();
        button(popup, "textButton")->click();
        QVERIFY(popup->isVisible());
        popup->hide();
        editor->textEdit()->setPlainText(text);
        // A note from an earlier row may still exist, so only the difference counts.
        const int notesBefore = noteBanners("Text attached");
        // Closing the editor is what attaches the text; an empty one leaves no attachment, no note
        // and no row.
        Window::fromWidget(editor)->close();
        QCOMPARE(popup->findChild<QLabel*>("browseLabel")->text(), QStringLiteral("Browse (%1)").arg(count));
        QCOMPARE(noteBanners("Text attached") - notesBefore, count);
        QCOMPARE(popup->binaries().size(), count);
        // Read from the database itself, which shows that closing also stored the attachment and
        // did not only list it in the popup.
        QCOMPARE(binaryRows(todo).size(), count);
        // Setting a task, even the same one, empties the popup's list of new attachments; the
        // stored row is not listed again.
        popup->setTodo(todo);
        QVERIFY(popup->binaries().isEmpty());
    }

    void shouldSaveThePopup()
    {
        AttachmentPopup* popup = AttachmentPopup::instance();
        popup->setAttachmentCount(2);
        popup->show();
        // The popup must really be on screen before its picture is taken and its layout checked.
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY(Screenshots::save(popup, "AttachmentPopup.png"));
        VERIFY_SCREEN(popup->window());
        popup->hide();
    }
};

QTEST_MAIN(BinaryPlayerTest)
#include "binaryplayertest.moc"
