#ifndef TAVIX_REGIONALSETTINGS_H
#define TAVIX_REGIONALSETTINGS_H

#include <QWidget>

class Config;
class Ui_RegionalSettings;

// The screen "Regional Settings": the language, the user's time zone and the first day
// of the week in the calendar. The week start goes into the settings object at once,
// the language and the zone when the screen hides; the hub writes them to the store.
// While no zone is chosen, each show preselects the zone of the device's offset.
class RegionalSettings : public QWidget
{
    Q_OBJECT

public:
    explicit RegionalSettings(QWidget* parent = nullptr);
    ~RegionalSettings() override;

    // The device's offset from UTC now, as the zone texts carry it: "+02:00", "-03:30",
    // "+00:00".
    static QString deviceOffsetText();

private slots:
    void weekStartMonday();
    void weekStartSunday();
    void setLang(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Ui_RegionalSettings* ui;
    Config* config = nullptr;
    bool menuBuilt = false;
};

#endif
