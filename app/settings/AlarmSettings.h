#ifndef TAVIX_ALARMSETTINGS_H
#define TAVIX_ALARMSETTINGS_H

#include "MediaPlayback.h"

#include <QString>
#include <QUrl>
#include <QWidget>

class AlarmIntervalAddDialog;
class Config;
class QFile;
class QTimer;
class TextureButton;
class Ui_AlarmSettings;

// The four alarm profiles, the index into the profile lists of the settings.
enum AlarmLevel { TakeItEasyLevel = 0, GoodToWarnLevel = 1, ImportantLevel = 2, InsaneLevel = 3 };

// The screen "Alarm Settings": the alarm ringtone with a preview (played through the media
// plug-in, loaded with the screen; without it there is no preview), its volume level, the
// list of alarm intervals and, for each of the four alarm profiles, its first alarm and
// its reminder interval. It changes the settings object's members at once; the hub
// writes them when the user leaves it.
class AlarmSettings : public QWidget
{
    Q_OBJECT

public:
    explicit AlarmSettings(QWidget* parent = nullptr);
    ~AlarmSettings() override;

    // How long a started preview may take to sound before it counts as failed.
    static int previewStartTimeout();

public slots:
    void alarmSoundSelectorActivated(int index);
    void changeAlarmSoundVolume(int level);

private slots:
    void playStopRingTone();
    void loadSettings();
    void mediaObjectStateChanged(MediaPlayback::State state);
    void mediaObjectSourceChanged();
    void loadIntervalsFromConfig();
    void removeIntervalButtonClicked();
    void addIntervalButtonClicked();
    void addInterval(int seconds);
    void loadProfile(AlarmLevel level);
    void saveProfile(AlarmLevel level);
    void profileSelectorClicked();
    void previewDidNotStart();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupLooks();
    void fitTexts();
    void useBuiltInRingtone();
    void setPreviewSource(QIODevice* device);
    void setPreviewSource(const QUrl& file);
    void stopPreview();
    void showPlayLook(bool playing);
    void previewFailed(const QString& reason);
    QString unplayableReason() const;

    Ui_AlarmSettings* ui;
    QString chosenFileName;
    MediaPlayback* mediaObject = nullptr;
    Config* config;
    AlarmIntervalAddDialog* addDialog = nullptr;
    AlarmLevel currentLevel = TakeItEasyLevel;

    // The built-in ringtone's device while it may be the preview's source.
    QFile* ringtoneDevice = nullptr;
    QTimer* previewWatchdog = nullptr;
    MediaPlayback::State lastState = MediaPlayback::StoppedState;
};

#endif
