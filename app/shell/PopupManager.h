#ifndef TAVIX_POPUPMANAGER_H
#define TAVIX_POPUPMANAGER_H

#include <QObject>

class LogicalWindow;
class QWidget;

// Shows ordinary widgets as modal popups over the current screen, on a darkened and
// blurred snapshot of it. Popups stack; a tap on the backdrop closes the top one. Each
// shown popup has a logical window in the window tree, so navigation treats it as a
// page. The manager never deletes a popup widget.
class PopupManager : public QObject
{
    Q_OBJECT
public:
    class Private;

    static PopupManager* instance();

    // The top popup, or null when none is shown.
    static QWidget* currentPopup();
    static LogicalWindow* currentPopupWindow();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void popupShown(QWidget* popup);
    void popupFullyShown(QWidget* popup);
    // After the popup left the stack; null when the popup widget was destroyed while shown.
    void popupClosed(QWidget* popup);

public slots:
    void showPopup(QWidget* popup);
    void closePopup();
    // Shows the popup and waits in a nested event loop until a popup closes.
    void execPopup(QWidget* popup);

private slots:
    void slotShow();
    void slotHide();
    void popupDestroyed(QObject* object);

private:
    PopupManager() = default;
};

#endif
