#ifndef TAVIX_DATABASESETTINGS_H
#define TAVIX_DATABASESETTINGS_H

#include <QWidget>

class BinaryTest;
class Config;
class QAction;
class QMenuBar;
class Ui_DatabaseSettings;

// The screen "Database Settings": the database file name and the time-out of the
// store's synchronisation, and in its menu the attachment import test "Binary Test".
// The file name is only shown; the store stays where the program keeps it.
class DatabaseSettings : public QWidget
{
    Q_OBJECT

public:
    explicit DatabaseSettings(QWidget* parent = nullptr);
    ~DatabaseSettings() override;

public slots:
    void changeRefreshInterval(int value);

private slots:
    void loadSettings();
    void startBinaryTest();
    void binaryTestReady();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Ui_DatabaseSettings* ui;
    Config* config;
    BinaryTest* binaryTest;
    QMenuBar* menuBar = nullptr;
    QAction* binaryTestAction = nullptr;
    bool testRunning = false;
};

#endif
