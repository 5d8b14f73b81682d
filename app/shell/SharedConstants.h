#ifndef TAVIX_SHAREDCONSTANTS_H
#define TAVIX_SHAREDCONSTANTS_H

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>

// Texts, sizes, colours and device names shared by the screens of the main program.
// The translated texts are made once, before main, in their English source form.

// Alarm volume levels 0 to 3.
inline const QString volumeQuietText = QObject::tr("Quiet");
inline const QString volumeNormalText = QObject::tr("Normal");
inline const QString volumeLoudText = QObject::tr("Loud");
inline const QString volumeVeryLoudText = QObject::tr("Very loud");

inline const QString deleteConfirmationTitle = QObject::tr("Delete confirmation");
inline const QString warningTitle = QObject::tr("Warning");
inline const QString helpText = QObject::tr("Help");
inline const QString settingsSavedText = QObject::tr("Settings saved.");

inline const QString transparentStyleSheet = QStringLiteral("background-color: transparent;");
inline const QSize playerButtonMinimumSize(150, 134);

// Camera keys and capture files; the capture files are relative to the home
// directory (Tavix::Paths::homeFile).
inline const QString cameraFocusKeyFile = QStringLiteral("/sys/devices/platform/gpio-switch/cam_focus/state");
inline const QString cameraLaunchKeyFile = QStringLiteral("/sys/devices/platform/gpio-switch/cam_launch/state");
inline const QString photoMimeType = QStringLiteral("image/jpeg");
inline const QString photoCaptureFile = QStringLiteral("/.tavix/.capture.jpg");
inline const QString videoCaptureFile = QStringLiteral("/.tavix/.capture.avi");
inline const QString cameraDevice0 = QStringLiteral("/dev/video0");
inline const QString cameraDevice1 = QStringLiteral("/dev/video1");
inline const QString recordingCodec = QStringLiteral("audio/PCM");
inline const QString recordingContainer = QStringLiteral("wav");

// The themed push button's text and text shadow.
inline const QColor buttonTextColor(21, 21, 21, 255);
inline const QColor buttonShadowColor(255, 255, 255, 125);

inline const QSize wideComboBoxSize(654, 56);
inline const QSize comboBoxSize(566, 56);

// The volume level texts by level, 0 "Quiet" to 3 "Very loud".
QStringList volumeLevelTexts();

// When this program was built, in local time.
QDateTime buildDateTime();

#endif
