#ifndef TAVIX_TAVIXSETTINGS_H
#define TAVIX_TAVIXSETTINGS_H

#include <QWidget>

#include <memory>

class Ui_tavixSettings;
using Ui_TavixSettings = Ui_tavixSettings;
struct TavixSettingsPrivate;

// The settings hub: four large buttons that open the alarm, action, regional and
// background screens, and a menu that switches the background services on or off.
// Screens are made on the first tap and shown again on later taps. Leaving the hub
// writes every setting (with the note "Settings saved.") and lets its screens go, so
// the next visit starts with fresh ones.
class TavixSettings : public QWidget
{
    Q_OBJECT

public:
    explicit TavixSettings(QWidget* parent = nullptr);
    ~TavixSettings() override;

private slots:
    void loadSettings();
    void showAlarmSettings();
    void showFieldTypeSettings();
    void showRegionalSettings();
    void showBackgroundSettings();
    void daemonSettings();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    void updateServiceActionText();

    std::unique_ptr<Ui_TavixSettings> ui;
    std::unique_ptr<TavixSettingsPrivate> d;
};

#endif
