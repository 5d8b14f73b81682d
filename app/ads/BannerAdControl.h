#ifndef BANNERADFRAMEWORK_BANNERADCONTROL_H
#define BANNERADFRAMEWORK_BANNERADCONTROL_H

#include <QObject>

namespace BannerAdFramework {

// What the rest of the program sees of the banner framework: the home window learns from
// it that the framework went offline and gets the warnings meant for the user.
//
// One control serves the process (instance(), never deleted). GUI thread only.
class BannerAdControl : public QObject
{
    Q_OBJECT

public:
    static BannerAdControl* instance();
    ~BannerAdControl() override;

signals:
    void offlineMode();
    void guiWarningMessage(const QString& message);

private slots:
    void offlineModeStarted();
    void onlineModeStarted();

private:
    BannerAdControl();
    Q_DISABLE_COPY(BannerAdControl)

    friend class BannerAdBackend;
};

} // namespace BannerAdFramework

#endif
