#ifndef TAVIX_HELPOVERLAY_H
#define TAVIX_HELPOVERLAY_H

#include <QObject>

class GuideViewFactory;
class QAbstractScrollArea;
class QScroller;
class QUrl;

// Plays the current screen's animated help guide: a transparent QML view laid over the
// screen (as a child of a native screen, or in a proxy just above a graphics page) in
// which a pointer walks from control to control. While the guide shows, the screen is
// kept from locking, its main scroll area starts at the origin, its kinetic scrollers
// react to presses at once, and any real touch or key hides the guide again.
//
// A screen names its page with the property "HelpOverlayQmlFile" (a QUrl) on its
// content widget and may name its main scroll area with "scrollArea" (a
// QAbstractScrollArea* in a QVariant).
class HelpOverlay : public QObject
{
    Q_OBJECT

public:
    static HelpOverlay* instance();

    // The guide's view while it shows, else null: a QQuickWidget of GuideViews.
    static QWidget* view();

    bool eventFilter(QObject* receiver, QEvent* event) override;

    // Builds the guide's view and the current screen's page ahead of the guide (the QML
    // engine takes a while to come up); nothing while a guide shows or when that page is
    // ready. Each guide hidden has its page built afresh for the next one in the same way.
    // Asked for when the first menu shows, as Help is an entry of the window's menu.
    void prepare();

signals:
    void beginAnimation();
    void helpClosed();
    // The guide went away: hidden, or its view went with its screen.
    void hidden();

public slots:
    void show();
    void hide();

private slots:
    void slotDialogOpened();
    void slotDialogClosed(bool result);
    void slotBeginAnimation();
    void slotHelpClosed();
    void inhibitLocking(bool on);
    void viewLost();

private:
    explicit HelpOverlay(QObject* parent);

    static QWidget* targetWidget();
    static QAbstractScrollArea* targetScrollArea();
    static QScroller* targetScroller();
    QWidget* createView(GuideViewFactory* views);
    // Loads the page into the kept view ahead of its guide, laid out for content (none:
    // only loaded).
    void loadAhead(QWidget* content, const QUrl& page);
    void loadAheadAgain();
    void showOverlay();
    void hideOverlay();
    static void overridePressDelays(bool on);
};

#endif
