#ifndef TAVIX_WINDOW_H
#define TAVIX_WINDOW_H

#include <QList>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QSizeF>

class QDebug;
class QGraphicsScene;
class QGraphicsView;
class QMenuBar;
class QWidget;
class WindowNotifier;
class WindowGraphicsProxy;

// One navigable page of the program. Windows form a tree; exactly one of them is the
// current window, the page on top. show() moves the current window to this one along
// the tree; hide(), close() and forceClose() move it from this window back to its
// parent. A window is a plain QObject: the tree, not QObject parenthood, owns it.
class Window : public QObject
{
    Q_OBJECT
public:
    class Private;
    using Notifier = WindowNotifier;
    using MyGraphicsProxyWidget = WindowGraphicsProxy;

    enum Kind {
        HasContent = 1,
        LogicalBit = 2,
        NativeBit = 4,
        GraphicsBit = 8,
        OwnTopLevel = 16,

        Logical = LogicalBit,
        Graphics = HasContent | GraphicsBit,
        Native = HasContent | NativeBit | OwnTopLevel,
        DedicatedGraphics = HasContent | GraphicsBit | OwnTopLevel
    };

    ~Window() override;

    static Window* currentWindow();
    static Window* fromWidget(QWidget* widget);
    static QList<Window*> topLevelWindows();
    // The pointer position in the current page's coordinates (graphics pages map it
    // through their view, scene and proxy).
    static QPoint cursorPos();
    // Gives the window's content (and its children in the same view) the size.
    static void resizeContents(const QSizeF& size, Window* window);

    bool isCurrent() const;
    QList<Window*> childWindows() const;
    Window* parentWindow() const;
    int kind() const;
    QWidget* contentWidget() const;
    Window* primaryWindow() const;
    // The widget the user sees for this window: a graphics page's view, else the content.
    QWidget* topLevelWidget() const;
    QMenuBar* menuBar() const;
    void setDeleteOnClose();

    QGraphicsScene* graphicsScene() const;
    QGraphicsView* graphicsView() const;
    MyGraphicsProxyWidget* graphicsProxy() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    Private* d_func() const { return d; }

signals:
    void closeRequested();
    void aboutToShow();
    void aboutToHide();
    void aboutToClose();
    void shown();
    void hidden();
    void closed();
    void fullyShown();

public slots:
    void show();
    void hide();
    bool close();
    void forceClose();
    void setActive(bool active);

private slots:
    void checkMenus();
    void graphicsWindowActiveChanged();
    void resetFullyShown();
    void raiseNavigationButtons();

protected:
    explicit Window(Private* d);

private:
    Private* const d;
};

// Repeats every window's lifecycle signals, with the window, for program-wide listeners.
class WindowNotifier : public QObject
{
    Q_OBJECT
public:
    static WindowNotifier* instance();

signals:
    void closeRequested(Window* window);
    void aboutToShow(Window* window);
    void aboutToHide(Window* window);
    void aboutToClose(Window* window);
    void shown(Window* window);
    void hidden(Window* window);
    void closed(Window* window);
    void fullyShown(Window* window);

private:
    WindowNotifier() = default;
};

QDebug operator<<(QDebug stream, const Window* window);

Q_DECLARE_METATYPE(QPainter::RenderHints)

#endif
