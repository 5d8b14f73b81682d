#include "AlarmSettings.h"
#include "LogCapture.h"
#include "NoteBanner.h"
#include "SettingsFixture.h"
#include "SoundlessMachine.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidgetItem>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <phonon/AudioOutput>
#include <phonon/MediaObject>

using namespace SettingsFixture;

namespace {

// Compared word for word with the text of the warnings the screen raises, so a changed wording
// there has to be changed here too.
const QString AddWarning = QStringLiteral("The new interval couldn't be added. Check that it exists and is not zero.");
const QString DeleteWarning = QStringLiteral("Cannot delete the selected interval");

// The interval lists of the configuration hold variants, so plain numbers are wrapped one by one
// to be assigned to them or compared with them.
QList<QVariant> seconds(std::initializer_list<int> values)
{
    QList<QVariant> list;
    for (int value : values)
        list << value;
    return list;
}

} // namespace

// The members are initialised when the test object is made, before initTestCase runs. The
// configuration is one shared object, so a value set through it before showScreen is what the new
// screen reads.
class AlarmSettingsTest : public QObject
{
    Q_OBJECT

    Config* config = Config::instance();
    AlarmSettings* screen = nullptr;
    SoundlessMachine soundless;

    // The words of the note on screen that start so; empty when none shows.
    static QString bannerStarting(const QString& start)
    {
        // All widgets of the application are searched, so the note is found whether or not it is a
        // child of the screen. Hidden notes are passed over, as an earlier one may still exist.
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* banner = qobject_cast<Tavix::NoteBanner*>(widget);
            if (banner && banner->isVisible() && banner->text().startsWith(start))
                return banner->text();
        }
        return QString();
    }

    TextureButton* button(const char* name) const
    {
        // Gives null for a name the screen does not have, and the callers use the result
        // unchecked: a button renamed in the screen must be renamed in these tests as well.
        return screen->findChild<TextureButton*>(QString::fromLatin1(name));
    }

    // Found by type alone, without a name, which relies on the screen having one player and one
    // output to find.
    Phonon::MediaObject* player() const { return screen->findChild<Phonon::MediaObject*>(); }
    Phonon::AudioOutput* output() const { return screen->findChild<Phonon::AudioOutput*>(); }

    // Call it after the configuration and the sound sink are set up. A QVERIFY that fails in here
    // ends only this function, though the test is still marked as failed.
    void showScreen()
    {
        screen = new AlarmSettings;
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
    }

    void tap(const char* name)
    {
        QWidget* widget = button(name);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // The two selectors of the profile as the screen shows them: texts and picked rows.
    QString profileShown() const
    {
        // An index of -1 in the brackets means that the text shown matches no row of the list. A
        // fresh level 0 reads "6 hours (7) / 30 mins (4)".
        TextureButton* before = button("alarmBeforeStartButton");
        TextureButton* repeat = button("repeatEveryButton");
        return QStringLiteral("%1 (%2) / %3 (%4)")
            .arg(before->text()).arg(before->currentIndex()).arg(repeat->text()).arg(repeat->currentIndex());
    }

    QString writeFile(const QString& name, const QByteArray& content)
    {
        // The file goes to the home directory and replaces one of the same name. It is closed when
        // the function returns, so its bytes are written out before the screen opens it.
        const QString path = QDir(qEnvironmentVariable("HOME")).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

private slots:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(soundless.ready());
    }

    void init()
    {
        // The settings are reset before a test creates its screen, and the default answers are Yes
        // to questions and a cancelled file choice. Tests that need other answers call answerWith
        // again, which replaces these.
        freshSettings();
        answerWith(QMessageBox::Yes);
    }

    void cleanup()
    {
        // Runs after failed tests too, so a removed sink cannot spoil the next test. The pointer
        // is reset because a test may end before it creates a screen, and the next cleanup would
        // otherwise delete the old one twice.
        soundless.restoreSilentSink();
        delete screen;
        screen = nullptr;
        Dialogs::setAnswerer({});
    }

    void shouldShowTheStoredVolumeLevel_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("row");
        QTest::addColumn<qreal>("preview");
        QTest::addColumn<int>("member");
        // A level above the last row is brought down to it, and the configuration is corrected as
        // the screen opens: 100 becomes 3. A negative level is left at -1, picks no row, shows the
        // button's caption and previews at full volume.
        QTest::newRow("fresh settings") << 100 << "Very loud" << 3 << 1.0 << 3;
        QTest::newRow("quiet") << 0 << "Quiet" << 0 << 0.1 << 0;
        QTest::newRow("loud") << 2 << "Loud" << 2 << 0.6 << 2;
        QTest::newRow("negative") << -1 << "Volume" << -1 << 1.0 << -1;
    }

    void shouldShowTheStoredVolumeLevel()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(int, row);
        QFETCH(qreal, preview);
        QFETCH(int, member);
        config->alarmSoundVolume = stored;
        showScreen();
        QCOMPARE(button("volumeButton")->text(), shown);
        QCOMPARE(button("volumeButton")->currentIndex(), row);
        // Comparing two qreal values with QCOMPARE allows for rounding, so fractions such as 0.1
        // and 0.6 can be given as they are.
        QCOMPARE(output()->volume(), preview);
        QCOMPARE(config->alarmSoundVolume, member);
    }

    void shouldSetTheVolumeThatTheUserPicks()
    {
        showScreen();
        pickRow(button("volumeButton"), 1);
        // No other step comes between the pick and this check: the level is stored at once, unlike
        // the picks in an alarm level's selectors.
        QCOMPARE(config->alarmSoundVolume, 1);
        QCOMPARE(output()->volume(), 0.3);
        QCOMPARE(button("volumeButton")->text(), QStringLiteral("Normal"));
    }

    void shouldShowTheStoredRingtoneChoice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("playable");
        QTest::addColumn<int>("source");
        // The stored types are 0 for the built-in ringtone, 1 for a file and 2 for silence. The
        // built-in one is played from a stream rather than a file, and silence leaves the player
        // without a source, so there is nothing to preview.
        QTest::newRow("built-in") << 0 << "Default ringtone" << true << int(Phonon::MediaSource::Stream);
        QTest::newRow("silent") << 2 << "Silent" << false << int(Phonon::MediaSource::Empty);
    }

    void shouldShowTheStoredRingtoneChoice()
    {
        QFETCH(int, type);
        QFETCH(QString, shown);
        QFETCH(bool, playable);
        QFETCH(int, source);
        config->alarmSoundType = type;
        showScreen();
        QCOMPARE(button("ringtoneButton")->text(), shown);
        QTRY_COMPARE(button("playControlButton")->isVisible(), playable);
        QCOMPARE(int(player()->currentSource().type()), source);
    }

    void shouldKeepTheSoundFileWhenAnotherChoiceIsPicked_data()
    {
        QTest::addColumn<int>("picked");
        QTest::addColumn<bool>("playable");
        QTest::newRow("built-in") << 0 << true;
        QTest::newRow("silent") << 2 << false;
    }

    void shouldKeepTheSoundFileWhenAnotherChoiceIsPicked()
    {
        QFETCH(int, picked);
        QFETCH(bool, playable);
        // Four bytes are enough here, since the preview is never started; the test needs only a
        // file that exists and its path.
        const QString file = writeFile(QStringLiteral("bell.ogg"), "OggS");
        config->alarmSoundType = 1;
        config->alarmSoundFileName = file;
        showScreen();
        pickRow(button("ringtoneButton"), picked);
        QCOMPARE(config->alarmSoundType, picked);
        // The path outlives the change of type, so the file is still known when the user comes
        // back to it.
        QCOMPARE(config->alarmSoundFileName, file);
        QTRY_COMPARE(button("playControlButton")->isVisible(), playable);
    }

    void shouldShowThePlayButtonAgainWhenASoundFollowsSilence_data()
    {
        QTest::addColumn<int>("picked");
        QTest::newRow("built-in") << 0;
        QTest::newRow("file") << 1;
    }

    void shouldShowThePlayButtonAgainWhenASoundFollowsSilence()
    {
        QFETCH(int, picked);
        // The path is used by the second row only, where picking "File" opens the file choice; the
        // built-in ringtone asks nothing.
        answerWith(QMessageBox::Yes, writeFile(QStringLiteral("chime.ogg"), "OggS"));
        config->alarmSoundType = 2;
        showScreen();
        // The button must be seen to be hidden first, or the last check would also pass on a
        // button that had never gone away.
        QTRY_VERIFY(!button("playControlButton")->isVisible());
        pickRow(button("ringtoneButton"), picked);
        QCOMPARE(config->alarmSoundType, picked);
        QTRY_VERIFY(button("playControlButton")->isVisible());
    }

    // Every point of the help tour lies on the widget it explains, not between them.
    void shouldPointTheHelpTourAtTheWidgets()
    {
        QFile page(QStringLiteral(":/guide/screens/alarm_settings.qml"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        QVERIFY(text.contains(QStringLiteral("\"Volume of ringtone\"")));
        showScreen();
        // The points of the tour are compared with the screen's own coordinates at this size, the
        // room left under the frame. Handling the pending events lets the layout settle before the
        // widgets are looked up.
        screen->resize(800, 424);
        QApplication::processEvents();
        const QRegularExpression point(QStringLiteral("x: ([0-9]+); y: ([0-9]+)"));
        int points = 0;
        for (QRegularExpressionMatchIterator it = point.globalMatch(text); it.hasNext(); ++points) {
            const QRegularExpressionMatch match = it.next();
            const QPoint at(match.captured(1).toInt(), match.captured(2).toInt());
            // childAt gives the innermost visible child, which for a list is its viewport and not
            // the list, so the parent is tested as well. It gives null where no child lies, a case
            // the failure text also covers.
            QWidget* hit = screen->childAt(at);
            QVERIFY2(hit && (qobject_cast<QAbstractButton*>(hit) || qobject_cast<QAbstractItemView*>(hit->parentWidget())
                             || qobject_cast<QAbstractItemView*>(hit)),
                     qPrintable(QStringLiteral("%1,%2 lies on %3").arg(at.x()).arg(at.y())
                                    .arg(hit ? QString::fromLatin1(hit->metaObject()->className()) + " " + hit->objectName()
                                             : QStringLiteral("nothing"))));
        }
        // Fails when points are added or removed, and also when the page is written in a way the
        // pattern no longer matches, which would leave the loop with nothing to check.
        QCOMPARE(points, 12);
    }

    void shouldKeepTheOldFileWhenTheFileChoiceIsCancelled()
    {
        config->alarmSoundType = 1;
        config->alarmSoundFileName = QStringLiteral("/nowhere/old.ogg");
        showScreen();
        // A null path stands for a cancelled choice. The picked row is already the current one,
        // yet the file choice has to open again, as this is how the user replaces one file by
        // another.
        answerWith(QMessageBox::Yes, QString());
        pickRow(button("ringtoneButton"), 1);
        QCOMPARE(requestTexts(Dialogs::OpenFile).size(), 1);
        QCOMPARE(Dialogs::requests().first().title, QStringLiteral("Open ringtone"));
        QCOMPARE(Dialogs::requests().first().filter, QStringLiteral("Sound Files (*.wav *.mp3 *.ogg)"));
        QCOMPARE(config->alarmSoundType, 1);
        QCOMPARE(config->alarmSoundFileName, QStringLiteral("/nowhere/old.ogg"));
        QCOMPARE(button("ringtoneButton")->text(), QStringLiteral("File"));
        QCOMPARE(button("ringtoneButton")->currentIndex(), 1);
    }

    void shouldTakeTheChosenFile()
    {
        const QString file = writeFile(QStringLiteral("chime.wav"), "RIFF");
        showScreen();
        answerWith(QMessageBox::Yes, file);
        pickRow(button("ringtoneButton"), 1);
        QCOMPARE(config->alarmSoundType, 1);
        QCOMPARE(config->alarmSoundFileName, file);
        // The player gets the new file with the pick itself, before the play button is tapped.
        QCOMPARE(player()->currentSource().url().toLocalFile(), file);
    }

    void shouldPreviewTheBuiltInRingtoneToItsEnd()
    {
        showScreen();
        TextureButton* play = button("playControlButton");
        QTRY_VERIFY(play->isVisible());
        // Keeps the button's look at each start and stop of the player, so that a short ringtone
        // cannot come and go unseen between two polls.
        QList<bool> looks;
        connect(player(), &Phonon::MediaObject::stateChanged, this, [&](Phonon::State state) {
            if (state == Phonon::PlayingState || state == Phonon::StoppedState)
                looks << play->property("playing").toBool();
        });
        // Created before the tap so that it hears the whole preview, including an error at its
        // very start.
        LogCapture log;
        tap("playControlButton");
        QTRY_VERIFY_WITH_TIMEOUT(looks.contains(true), 10000);
        QCOMPARE(player()->state(), Phonon::PlayingState);
        QTRY_COMPARE_WITH_TIMEOUT(player()->state(), Phonon::StoppedState, 10000);
        // The player reports its state before its queued signal arrives: the look follows
        // the signal.
        QTRY_COMPARE_WITH_TIMEOUT(looks.last(), false, 5000);
        QVERIFY(!log.contains(QStringLiteral("Phonon error")));
    }

    // Whatever keeps the preview silent, the user reads why and the button stays ▶; the
    // chosen ringtone stays chosen.
    void shouldTellWhyThePreviewDoesNotPlay_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("soundOutput");
        QTest::addColumn<QString>("told");
        // The length is given because the bytes contain a zero, which would end a plain string
        // early; repeated, they make 21000 bytes. An expected text that ends in a space is only
        // the beginning of the note, since the reason after it is not fixed here.
        QTest::newRow("random bytes") << 1 << "noise.ogg" << QByteArray("\x13\x99\xfe\x02\x7f\x00\x41", 7).repeated(3000)
                                      << true << "Cannot play the ringtone: ";
        QTest::newRow("missing") << 1 << QString() << QByteArray() << true
                                 << "Cannot play the ringtone: the file /nowhere/gone.ogg does not exist.";
        QTest::newRow("built-in, no sound output")
            << 0 << QString() << QByteArray() << false
            << "Cannot play the ringtone: this device has no sound output.";
        // The content is no playable sound either, but the user is to be told of the missing
        // output.
        QTest::newRow("a file, no sound output")
            << 1 << "chime.wav" << QByteArray("RIFF") << false
            << "Cannot play the ringtone: this device has no sound output.";
    }

    void shouldTellWhyThePreviewDoesNotPlay()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, soundOutput);
        QFETCH(QString, told);
        // The sink has to be gone before the screen and its player are created.
        if (!soundOutput)
            soundless.removeSilentSink();
        config->alarmSoundType = type;
        if (type == 1)
            config->alarmSoundFileName = name.isEmpty() ? QStringLiteral("/nowhere/gone.ogg") : writeFile(name, content);
        showScreen();
        TextureButton* play = button("playControlButton");
        QTRY_VERIFY(play->isVisible());
        // Remembers a playing state however brief, which a look at the player's state after the
        // failure would miss.
        bool playing = false;
        connect(player(), &Phonon::MediaObject::stateChanged, this,
                [&](Phonon::State state) { playing = playing || state == Phonon::PlayingState; });
        LogCapture log;
        tap("playControlButton");
        // The wait is the screen's own limit for a preview to start plus five seconds, so a
        // failure noticed only when that limit runs out is still in time. The error must be logged
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("Phonon error: \"")) == 1, AlarmSettings::previewStartTimeout() + 5000);
        QTRY_VERIFY(!bannerStarting(told).isEmpty());
        if (!told.endsWith(QLatin1Char(' ')))
            QCOMPARE(bannerStarting(told), told);
        QTRY_COMPARE(player()->state(), Phonon::StoppedState);
        QCOMPARE(play->property("playing").toBool(), false);
        QVERIFY(play->isVisible());
        // Checked only without an output: with one, a broken file may be reported as playing for a
        // moment before it fails.
        if (!soundOutput)
            QVERIFY(!playing);
        QCOMPARE(config->alarmSoundType, type);
        if (type == 1)
            QVERIFY(!config->alarmSoundFileName.isEmpty());
    }

    void shouldOfferTheStoredIntervals()
    {
        showScreen();
        // Later tests name intervals by their row in this list, counted from 0: row 3 is 15 mins,
        // row 7 is 6 hours, row 9 is 1 day and row 13 is 2 weeks. A change to the defaults moves
        // those numbers.
        QCOMPARE(button("intervalsButton")->items(),
                 QStringList({"1 min", "5 mins", "10 mins", "15 mins", "30 mins", "1 hour", "2 hours", "6 hours",
                              "12 hours", "1 day", "2 days", "4 days", "1 week", "2 weeks"}));
        QCOMPARE(button("intervalsButton")->currentIndex(), 0);
        // Level 0: first alarm 6 hours before, then every 30 minutes.
        QCOMPARE(profileShown(), QStringLiteral("6 hours (7) / 30 mins (4)"));
    }

    void shouldRefuseAnIntervalThatExists()
    {
        showScreen();
        tap("addIntervalButton");
        auto* dialog = screen->findChild<QDialog*>(QStringLiteral("alarmIntervalAddDialog"));
        QVERIFY(dialog && dialog->isVisible());
        // The number box is left at its first choice, 1, so the dialog offers 1 hour, which the
        // fresh list already holds.
        dialog->findChild<QComboBox*>(QStringLiteral("unitBox"))->setCurrentIndex(1);
        const QList<QVariant> before = config->alarmIntervals;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
        QCOMPARE(requestTexts(Dialogs::Warning), QStringList{AddWarning});
        QCOMPARE(Dialogs::requests().first().title, QStringLiteral("Warning"));
        QCOMPARE(config->alarmIntervals, before);
        QVERIFY(!dialog->isVisible());
    }

    void shouldAddANewIntervalInItsPlace()
    {
        showScreen();
        tap("addIntervalButton");
        auto* dialog = screen->findChild<QDialog*>(QStringLiteral("alarmIntervalAddDialog"));
        // Row 2 is the number 3 and row 1 is hours, which makes 10800 seconds. That belongs
        // between 2 hours in row 6 and 6 hours, so it takes row 7 and moves 6 hours to row 8.
        dialog->findChild<QComboBox*>(QStringLiteral("valueBox"))->setCurrentIndex(2);
        dialog->findChild<QComboBox*>(QStringLiteral("unitBox"))->setCurrentIndex(1);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
        QVERIFY(requestTexts(Dialogs::Warning).isEmpty());
        QCOMPARE(button("intervalsButton")->itemText(7), QStringLiteral("3 hours"));
        QCOMPARE(config->alarmIntervals.value(7).toInt(), 10800);
        // The same dialog comes back with its last choice.
        tap("addIntervalButton");
        // One dialog after two taps shows that it is kept and used again, not created anew.
        QCOMPARE(screen->findChildren<QDialog*>(QStringLiteral("alarmIntervalAddDialog")).size(), 1);
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("valueBox"))->currentText(), QStringLiteral("3"));
    }

    void shouldKeepTheLastInterval()
    {
        // Each tap removes the first row. Without 60, the levels read 600, 600, 300, 300; without
        // 300, all four read 600. The third tap still asks its question, but the answer Yes leads
        // to a warning, because the last interval has to stay.
        config->alarmIntervals = seconds({60, 300, 600});
        config->alarmBeforeStartTimes = seconds({600, 600, 300, 60});
        config->alarmRemindEveryTimes = seconds({60, 60, 60, 60});
        showScreen();
        for (int i = 0; i < 3; ++i)
            tap("deleteIntervalButton");
        QCOMPARE(config->alarmIntervals, seconds({600}));
        QCOMPARE(requestTexts(Dialogs::Question).last(),
                 QStringLiteral("Do you really want to delete the selected interval?\n10 mins"));
        QCOMPARE(requestTexts(Dialogs::Warning), QStringList{DeleteWarning});
        QCOMPARE(button("intervalsButton")->items(), QStringList{"10 mins"});
        QCOMPARE(config->alarmBeforeStartTimes, seconds({600, 600, 600, 600}));
    }

    void shouldMoveTheProfilesOfARemovedInterval_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("shown");
        // Level 3 is 15 minutes first, then every minute.
        QTest::newRow("15 minutes move to 30") << 3 << 3 << "30 mins (3) / 1 min (0)";
        // Level 0 set to two weeks first: the largest moves to the next shorter one.
        QTest::newRow("the largest moves down") << 13 << 0 << "1 week (12) / 30 mins (4)";
    }

    void shouldMoveTheProfilesOfARemovedInterval()
    {
        QFETCH(int, row);
        QFETCH(int, level);
        QFETCH(QString, shown);
        // Set before the screen is created, so that level 0 uses the last interval; the row that
        // works on level 3 is not affected by it.
        config->alarmBeforeStartTimes[0] = 1209600;
        showScreen();
        button("intervalsButton")->setCurrentIndex(row);
        const int removed = config->alarmIntervals.at(row).toInt();
        // The expected heir is the next longer interval, or the next shorter one for the last row:
        // row 3 gives 1800, and row 13 has no row 14 and gives 604800. The fallback is worked out
        // in both cases, so a row of 0 would reach outside the list.
        const int next = config->alarmIntervals.value(row + 1, config->alarmIntervals.at(row - 1)).toInt();
        // Knows levels 3 and 0 only; a table row for another level needs its own button here.
        tap(level == 3 ? "fourthLevelButton" : "firstLevelButton");
        tap("deleteIntervalButton");
        QVERIFY(!config->alarmIntervals.contains(removed));
        // No level may still point to the removed interval, neither for its first alarm nor for
        // its repeat.
        for (const QList<QVariant>* list : {&config->alarmBeforeStartTimes, &config->alarmRemindEveryTimes}) {
            QVERIFY(!list->contains(removed));
        }
        QCOMPARE(config->alarmBeforeStartTimes.at(level).toInt(), next);
        QCOMPARE(profileShown(), shown);
    }

    void shouldWriteThePicksOfALevelBeforeShowingAnother()
    {
        showScreen();
        pickRow(button("alarmBeforeStartButton"), 9); // 1 day
        pickRow(button("repeatEveryButton"), 1);      // 5 mins
        QCOMPARE(config->alarmBeforeStartTimes.at(0).toInt(), 21600); // a pick alone writes nothing
        // Leaving level 0 is what stores its two picks, before the selectors are filled with the
        // values of level 2.
        tap("thirdLevelButton");
        QCOMPARE(config->alarmBeforeStartTimes.at(0).toInt(), 86400);
        QCOMPARE(config->alarmRemindEveryTimes.at(0).toInt(), 300);
        QCOMPARE(profileShown(), QStringLiteral("1 hour (5) / 10 mins (2)"));
        QVERIFY(button("thirdLevelButton")->isChecked());
        QVERIFY(!button("firstLevelButton")->isChecked());
    }

    void shouldDiscardAPickWhenADeletionIsRefused()
    {
        showScreen();
        // The pick of 1 day is not stored yet. Refusing the deletion puts the stored 6 hours back
        // into the selector, so hiding the screen afterwards must still leave 21600 in the
        // configuration.
        pickRow(button("alarmBeforeStartButton"), 9);
        answerWith(QMessageBox::No);
        tap("deleteIntervalButton");
        QCOMPARE(requestTexts(Dialogs::Question).size(), 1);
        QCOMPARE(config->alarmIntervals.size(), 14);
        QCOMPARE(profileShown(), QStringLiteral("6 hours (7) / 30 mins (4)"));
        screen->hide();
        QCOMPARE(config->alarmBeforeStartTimes.at(0).toInt(), 21600);
    }

    void shouldShowAProfileValueThatIsNoInterval()
    {
        // An hour and a half is in no row of the list. It is shown rounded down to 1 hour with no
        // row picked, and hiding the screen must not replace it with the 3600 seconds that the
        // text suggests.
        config->alarmBeforeStartTimes[0] = 5400;
        showScreen();
        QCOMPARE(profileShown(), QStringLiteral("1 hour (-1) / 30 mins (4)"));
        screen->hide();
        QCOMPARE(config->alarmBeforeStartTimes.at(0).toInt(), 5400);
    }

    void shouldRetranslateItsCaptions()
    {
        showScreen();
        // sendEvent delivers the event before it returns, so the captions can be compared at once.
        // The intervals button must show its caption again, not the name of an interval.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(screen, &change);
        QCOMPARE(button("intervalsButton")->text(), QStringLiteral("Intervals"));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Alarm Settings"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("label_2"))->text(), QStringLiteral("First Alarm Beforehand:"));
    }
};

QTEST_MAIN(AlarmSettingsTest)
#include "alarmsettingstest.moc"
