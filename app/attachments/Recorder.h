#ifndef TAVIX_RECORDER_H
#define TAVIX_RECORDER_H

#include "MediaPlayback.h"

#include <QMediaRecorder>
#include <QWidget>

namespace Ui {
class Recorder;
}
namespace Tavix {
class Binary;
class Todo;
} // namespace Tavix

class IconButton;
class QLabel;

// The voice recorder: one button records a memo from the microphone, stops, plays it
// back and stops the playback. When the window framework hides it, a recording becomes
// a voice attachment (the WAV file's bytes) of its task and the recording file goes.
class Recorder : public QWidget
{
    Q_OBJECT

public:
    enum RecorderState { Idle = 0, Recording = 1, Recorded = 2, Playing = 3, PlaybackStopped = 4 };

    explicit Recorder(QWidget* parent = nullptr);
    ~Recorder() override;

    void setTodo(Tavix::Todo* todo);
    Tavix::Todo* todo() const;
    int state() const;
    IconButton* controlButton() const;
    QLabel* counterLabel() const;
    QLabel* todoNameLabel() const;

    // The task's name in full; the label may show it shortened.
    QString taskName() const;

    // How long a playback may take to start before it counts as failed.
    static constexpr int PlaybackStartTimeoutMs = 5000;

signals:
    void voiceSave();
    void voiceSyncFinished();
    void binaryCreated(Tavix::Binary* binary);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void startRecording();
    void stopRecording();
    void preparePlayback();
    void playRecording();
    void stopPlaying();
    void syncFinished();
    void updateTime();
    void controlButtonClicked();
    void changeButtonPixmap();
    void mediaObjectStateChanged(MediaPlayback::State newState);
    void mediaObjectTick(qint64 time);
    void resetRecorder();
    void updateState(QMediaRecorder::State state);
    void recordingFailed();
    void playbackDidNotStart();

private:
    struct Private;
    void save();
    void removeRecordingFile();
    void waitForMicrophone();
    void showCounter(qint64 milliseconds);
    void showTaskName(const QString& name);

    Ui::Recorder* ui;
    Private* d;
};

#endif
