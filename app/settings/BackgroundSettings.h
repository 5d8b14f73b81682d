#ifndef TAVIX_BACKGROUNDSETTINGS_H
#define TAVIX_BACKGROUNDSETTINGS_H

#include <QWidget>

class QListWidgetItem;
class Ui_BackgroundSettings;

// The screen "Themes": the pictures of the installed background folder and of the
// user's own one, each with a thumbnail, the one in use marked "(Active)". A tap makes
// the picture the background of every screen at once and saves the choice.
class BackgroundSettings : public QWidget
{
    Q_OBJECT

public:
    explicit BackgroundSettings(QWidget* parent = nullptr);
    ~BackgroundSettings() override;

    // The folders searched, in this order.
    static QString installedFolder();
    static QString userFolder();

    // The marker that follows the name of the picture in use.
    static const QString ActiveMarker;

private slots:
    void backgroundListItemClicked(QListWidgetItem* item);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadBackgrounds(const QString& folder);

    Ui_BackgroundSettings* ui;
    int activeRow = -1;
    bool menuBuilt = false;
};

#endif
