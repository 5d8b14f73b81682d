#include "Recorder.h"

#include "ui_Recorder.h"

#include "AttachmentMenu.h"
#include "Binary.h"
#include "Config.h"
#include "DebugString.h"
#include "HelpOverlay.h"
#include "IconButton.h"
#include "MediaModule.h"
#include "Microphone.h"
#include "NewAttachment.h"
#include "Paths.h"
#include "Pool.h"
#include "ScaledPixmap.h"
#include "SharedConstants.h"
#include "StoreLocker.h"
#include "TavixLog.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "UiUtilities.h"
#include "UserFile.h"
#include "ThemeFont.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHideEvent>
#include <QMenu>
#include <QPainter>
#include <QTime>
#include <QTimer>
#include <QUrl>

namespace {

const int UpdateIntervalMs = 500;
const int TickIntervalMs = 500;
const int MicrophoneStopTimeoutMs = 3000;
const int RecordingSampleRate = 8000;
const int WavHeaderBytes = 44;
const char* const HelpPage = "qrc:/guide/screens/voice_start.qml";
const char* const LabelStyleSheet = "color: rgb(235, 238, 242);";

} // namespace

struct Recorder::Private
{
    QTimer* updateTimer = nullptr;
    Tavix::Todo* task = nullptr;
    MediaPlayback* mediaObject = nullptr;
    qint64 elapsed = 0;      // recording time shown, in milliseconds
    QElapsedTimer lastTick;  // monotonic, so that clock changes do not move the counter
    int state = Idle;
    Microphone* microphone = nullptr;
    bool playbackReachedPlaying = false;
    // Whether the player for the last recording was made (it may be missing after that).
    bool playbackPrepared = false;
    QTimer* playbackWatchdog = nullptr;
    ScaledPixmap background;
    QMenu* menu = nullptr;
    QString taskName;
};

Recorder::Recorder(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::Recorder)
    , d(new Private)
{
    ui->setupUi(this);
    ui->controlButton->setText(tr("Record"));
    // Light words on the dark round button.
    ui->controlButton->setTextColor(Qt::white);

    d->microphone = Microphone::create(this);
    d->microphone->setEncoding(recordingCodec, recordingContainer, RecordingSampleRate, 1, RecordingSampleRate);
    connect(d->microphone, &Microphone::stateChanged, this, &Recorder::updateState);
    connect(d->microphone, &Microphone::errorOccurred, this, &Recorder::recordingFailed);

    d->updateTimer = new QTimer(this);
    d->updateTimer->setInterval(UpdateIntervalMs);
    connect(d->updateTimer, &QTimer::timeout, this, &Recorder::updateTime);

    d->playbackWatchdog = new QTimer(this);
    d->playbackWatchdog->setSingleShot(true);
    d->playbackWatchdog->setInterval(PlaybackStartTimeoutMs);
    connect(d->playbackWatchdog, &QTimer::timeout, this, &Recorder::playbackDidNotStart);

    connect(ui->controlButton, &QPushButton::clicked, this, &Recorder::controlButtonClicked);
    changeButtonPixmap();

    const QPixmap separator = ThemeEngine::instance()->pixmap(QStringLiteral("HorizontalSeparator"));
    if (!separator.isNull())
        ui->spacerLabel->setPixmap(separator);

    ui->label->setStyleSheet(QString::fromLatin1(LabelStyleSheet));
    ui->counterLabel->setStyleSheet(QString::fromLatin1(LabelStyleSheet));
    ui->todoNameLabel->setStyleSheet(QString::fromLatin1(LabelStyleSheet));
    ui->todoNameLabel->setBackground(ThemeEngine::instance()->pixmap(QStringLiteral("InputBg")));
    ui->todoNameLabel->setFont(ThemeFont::font(32));
    ui->counterLabel->setFont(ThemeFont::font(72));
    // Room for the longest time the counter shows, so that no digit is cut.
    ui->counterLabel->setMinimumWidth(ui->counterLabel->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 16);
    ui->todoNameLabel->installEventFilter(this);
    showTaskName(NewAttachment::noteAtNow(QStringLiteral("Recording at %1")));
}

Recorder::~Recorder()
{
    delete d->mediaObject;
    delete ui;
    delete d;
}

void Recorder::setTodo(Tavix::Todo* todo)
{
    if (!todo) {
        tWarning() << "Task is NULL!";
        close();
    }
    d->task = todo;
    QString text = todo ? todo->note : NewAttachment::noteAtNow(QStringLiteral("Recording at %1"));
    if (text == QLatin1String("%NEW TASK%"))
        text = QStringLiteral("Untitled task");
    showTaskName(text);
}

// A long name ends in an ellipsis rather than running out of the label.
void Recorder::showTaskName(const QString& name)
{
    d->taskName = name;
    QLabel* label = ui->todoNameLabel;
    const int room = label->contentsRect().width() - 2 * label->margin();
    label->setText(room > 0 ? label->fontMetrics().elidedText(name, Qt::ElideRight, room) : name);
    label->setToolTip(name);
}

bool Recorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->todoNameLabel && event->type() == QEvent::Resize)
        showTaskName(d->taskName);
    return QWidget::eventFilter(watched, event);
}

Tavix::Todo* Recorder::todo() const
{
    return d->task;
}

QString Recorder::taskName() const
{
    return d->taskName;
}

int Recorder::state() const
{
    return d->state;
}

IconButton* Recorder::controlButton() const
{
    return ui->controlButton;
}

QLabel* Recorder::counterLabel() const
{
    return ui->counterLabel;
}

QLabel* Recorder::todoNameLabel() const
{
    return ui->todoNameLabel;
}

void Recorder::controlButtonClicked()
{
    switch (d->state) {
    case Idle:
        if (!Tavix::Pool::instance()->started) {
            showInfoprint(tr("Couldn't start recording. The database is busy. Please try again later."));
            break;
        }
        d->state = Recording;
        startRecording();
        break;
    case Recording:
        d->state = Recorded;
        stopRecording();
        break;
    case Recorded:
    case PlaybackStopped:
        d->state = Playing;
        playRecording();
        break;
    case Playing:
        d->state = PlaybackStopped;
        stopPlaying();
        break;
    default:
        tWarning() << "Unknown state!";
        break;
    }
    changeButtonPixmap();
}

void Recorder::changeButtonPixmap()
{
    if (!isVisible())
        return;
    const char* image = nullptr;
    const char* caption = nullptr;
    switch (d->state) {
    case Idle: image = "RecorderRecordIcon"; caption = QT_TR_NOOP("Record"); break;
    case Recording: image = "RecorderRecordStopIcon"; caption = QT_TR_NOOP("Stop"); break;
    case Recorded: image = "RecorderPlayIcon"; caption = QT_TR_NOOP("Play"); break;
    case Playing: image = "RecorderStopIcon"; caption = QT_TR_NOOP("Stop"); break;
    case PlaybackStopped: image = "RecorderPlayIcon"; caption = QT_TR_NOOP("Play"); break;
    default:
        tWarning() << "Unknown state!";
        return;
    }
    ui->controlButton->setIcon(ThemeEngine::instance()->pixmap(QString::fromLatin1(image)));
    ui->controlButton->setText(tr(caption));
}

void Recorder::startRecording()
{
    // A new, empty file of the user's own for the microphone; anything else at the path
    // (a pipe, a folder, a link that leads nowhere) is left as it is and nothing records.
    const QString path = Tavix::Paths::recordingFile();
    Tavix::UserFile file(path);
    QFile fresh;
    if (file.openForWriting(&fresh) != Tavix::UserFile::Status::Ok) {
        showInfoprint(tr("Cannot record: %1 (%2)").arg(file.problem(), path));
        resetRecorder();
        return;
    }
    fresh.close();
    d->microphone->setOutputLocation(QUrl::fromLocalFile(path));
    d->lastTick.start();
    d->updateTimer->start();
    // A microphone may refuse at once; the failure has then stopped the counter already.
    d->microphone->record();
}

void Recorder::recordingFailed()
{
    const QString reason = d->microphone->errorString();
    tWarning() << "Recording failed:" << reason;
    // A failing back end may report several errors for one attempt: one note is enough.
    if (d->state != Recording && d->state != Recorded)
        return;
    d->updateTimer->stop();
    if (d->microphone->state() != QMediaRecorder::StoppedState)
        d->microphone->stop();
    removeRecordingFile();
    showInfoprint(tr("Cannot record: %1").arg(reason));
    resetRecorder();
}

void Recorder::updateTime()
{
    d->elapsed += d->lastTick.restart();
    showCounter(d->elapsed);
}

void Recorder::showCounter(qint64 milliseconds)
{
    ui->counterLabel->setText(QTime(0, 0).addMSecs(int(milliseconds)).toString(QStringLiteral("m:ss")));
}

void Recorder::stopRecording()
{
    d->microphone->stop();
    d->updateTimer->stop();
    delete d->mediaObject;
    d->mediaObject = nullptr;
    d->playbackPrepared = false;
    // The player (the media plug-in and its pipeline) is made once "Play" is on screen;
    // a tap on Play before that makes it at once.
    QTimer::singleShot(0, this, &Recorder::preparePlayback);
}

void Recorder::preparePlayback()
{
    if (d->playbackPrepared || !isVisible()
        || (d->state != Recorded && d->state != Playing && d->state != PlaybackStopped))
        return;
    d->playbackPrepared = true;
    // Without the media plug-in (logged) the memo is kept but cannot be played back.
    d->mediaObject = MediaModule::createPlayback(MediaPlayback::Music, nullptr);
    if (!d->mediaObject)
        return;
    d->mediaObject->setSource(QUrl::fromLocalFile(Tavix::Paths::recordingFile()));
    d->mediaObject->setTickInterval(TickIntervalMs);
    connect(d->mediaObject, &MediaPlayback::stateChanged, this, &Recorder::mediaObjectStateChanged);
    connect(d->mediaObject, &MediaPlayback::tick, this, &Recorder::mediaObjectTick);
}

void Recorder::playRecording()
{
    preparePlayback();
    // A player without a sound output plays into silence and says it plays.
    const QString silent = d->mediaObject ? d->mediaObject->outputProblem() : QString();
    if (!silent.isEmpty()) {
        tWarning() << "The recording is not played back:" << silent;
        d->state = PlaybackStopped;
        showInfoprint(tr("Cannot play the recording: %1.").arg(silent));
    } else if (d->mediaObject) {
        d->playbackReachedPlaying = false;
        d->playbackWatchdog->start();
        d->mediaObject->play();
    } else {
        d->state = PlaybackStopped;
        showInfoprint(tr("The recording cannot be played back here."));
    }
    ui->counterLabel->setText(QStringLiteral("0:00"));
}

void Recorder::stopPlaying()
{
    d->playbackWatchdog->stop();
    if (d->mediaObject)
        d->mediaObject->stop();
}

void Recorder::mediaObjectTick(qint64 time)
{
    showCounter(time);
}

// Phonon passes through Paused on its way to Playing; a playback ends only when the
// state leaves Playing after having reached it, or on an error.
void Recorder::mediaObjectStateChanged(MediaPlayback::State newState)
{
    if (d->state == Playing) {
        if (newState == MediaPlayback::PlayingState) {
            d->playbackReachedPlaying = true;
            d->playbackWatchdog->stop();
        } else if (d->playbackReachedPlaying || newState == MediaPlayback::ErrorState) {
            d->state = PlaybackStopped;
            stopPlaying();
        }
    }
    changeButtonPixmap();
}

void Recorder::playbackDidNotStart()
{
    if (d->state != Playing || d->playbackReachedPlaying)
        return;
    tWarning() << "The recording did not start playing:"
               << (d->mediaObject ? d->mediaObject->errorString() : QString());
    d->state = PlaybackStopped;
    stopPlaying();
    changeButtonPixmap();
}

void Recorder::resetRecorder()
{
    d->state = Idle;
    changeButtonPixmap();
    d->elapsed = 0;
    d->lastTick.invalidate();
    ui->counterLabel->setText(QStringLiteral("0:00"));
}

void Recorder::updateState(QMediaRecorder::State state)
{
    qDebug() << "Recorder state:" << int(state);
}

void Recorder::syncFinished()
{
    emit voiceSyncFinished();
}

void Recorder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    resetRecorder();
}

void Recorder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window manager hides a minimised window too; only leaving the screen saves.
    if (event->spontaneous())
        return;
    switch (d->state) {
    case Idle:
        break;
    case Recording:
        // Leaving keeps what was recorded, as Stop would.
        d->state = Recorded;
        stopRecording();
        save();
        return;
    case Recorded:
    case Playing:
        stopPlaying();
        save();
        return;
    case PlaybackStopped:
        save();
        return;
    default:
        tWarning() << "Unknown state!";
        break;
    }
    syncFinished();
}

// The system's recorder finishes its file after stop() returns.
void Recorder::waitForMicrophone()
{
    if (d->microphone->state() == QMediaRecorder::StoppedState)
        return;
    QEventLoop loop;
    connect(d->microphone, &Microphone::stateChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(MicrophoneStopTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void Recorder::save()
{
    showInfoprint(tr("Saving, please wait..."));
    waitForMicrophone();
    const QString path = Tavix::Paths::recordingFile();
    // The user's own regular file only, read without waiting on anything else at the path.
    Tavix::UserFile file(path, Tavix::Binary::MaximumDataBytes);
    QByteArray bytes;
    const Tavix::UserFile::Status status = file.read(&bytes);
    if (status == Tavix::UserFile::Status::TooLarge) {
        tWarning() << "The recording" << path << "is larger than the store takes; nothing is attached";
        showInfoprint(tr("The recording is too large to attach."));
        syncFinished();
        return;
    }
    if (status != Tavix::UserFile::Status::Ok) {
        tWarning() << "Cannot read the recording" << path << ":" << file.problem();
        syncFinished();
        return;
    }
    if (bytes.size() <= WavHeaderBytes) {
        tWarning() << "The recording" << path << "holds no sound; nothing is attached";
        removeRecordingFile();
        syncFinished();
        return;
    }
    {
        Tavix::StoreLocker lock;
        if (!d->task) {
            d->task = NewAttachment::createTodo(QStringLiteral("Recording at %1"));
        }
        tInfo() << "Task:" << d->task;
        Tavix::Binary* binary = NewAttachment::create(Tavix::VoiceRecording, QStringLiteral("Recording"), bytes);
        d->task->addBinary(binary);
        emit binaryCreated(binary);
        Tavix::Pool::instance()->synchronizeToDatabase();
    }
    removeRecordingFile();
    emit voiceSave();
    syncFinished();
}

// Only the user's own file goes; anything else at the path stays, logged.
void Recorder::removeRecordingFile()
{
    Tavix::UserFile(Tavix::Paths::recordingFile()).remove();
}

bool Recorder::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !d->menu) {
        d->menu = AttachmentMenu::install(this, QStringLiteral("recorderMenu"));
        QAction* help = d->menu->addAction(helpText);
        connect(help, &QAction::triggered, HelpOverlay::instance(), &HelpOverlay::show);
        setProperty("HelpOverlayQmlFile", QUrl(QString::fromLatin1(HelpPage)));
    }
    return QWidget::event(event);
}

void Recorder::paintEvent(QPaintEvent* event)
{
    // Made again for a new size and for a picture chosen while the recorder is open.
    const QPixmap source = Config::instance()->backgroundPixmap();
    if (d->background.scaled().size() != size() || d->background.source().cacheKey() != source.cacheKey())
        d->background.set(source, size());
    QPainter painter(this);
    d->background.draw(painter, rect());
    painter.end();
    QWidget::paintEvent(event);
}

void Recorder::resizeEvent(QResizeEvent*)
{
}

void Recorder::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
