#ifndef TAVIX_WINDOWPRIVATE_H
#define TAVIX_WINDOWPRIVATE_H

#include "Window.h"
#include "WindowGraphicsProxy.h"

#include <QByteArray>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QMenuBar>
#include <QPointer>

class QAbstractAnimation;
class QRunnable;
class QWidget;

// The record behind every window, shared by the window module and the window templates.
// Logical windows use the targets, windows with content the content fields, graphics
// windows also the graphics fields.
class Window::Private
{
public:
    enum Direction { Up = 0, Down = 1 };
    enum Action { Show = 0, Hide = 1, Close = 2, ForceClose = 3 };

    quint32 kind = 0;
    Window* parent = nullptr;
    QList<Window*> children;
    bool deleteOnClose = false;
    Window* handOver = nullptr;

    // Windows with content.
    QPointer<QObject> content;
    bool ownsContent = false;
    bool fullyShownSent = false;

    // Graphics windows.
    QPointer<QGraphicsScene> scene;
    QPointer<QGraphicsView> view;
    QPointer<MyGraphicsProxyWidget> proxy;
    QList<QPointer<QObject>> pendingChildren;
    QPointer<QMenuBar> adoptedMenuBar;

    // Logical windows.
    // Guarded and copied: a receiver destroyed before its logical window, or a method name
    // built on the fly, must never be called through a stale pointer.
    QPointer<QObject> showReceiver;
    QByteArray showMethod;
    QPointer<QObject> hideReceiver;
    QByteArray hideMethod;

    // Puts the window into the tree under parent (or among the top-level windows).
    static void init(Window* window, Window* parent, int kind);

    // The set-up every window with content shares: drops the content's earlier window,
    // registers the content and links the lifetimes of window and content.
    static void initContent(Private* d, Window* window, Window* parent, int kind, QWidget* content);
    // Makes the content a hidden stacked top-level window over the parent's screen.
    static void initNative(Private* d, Window* window, Window* parent, int kind, QWidget* content);
    // Puts the content into a graphics scene, with a view of its own or the parent's.
    static void initGraphics(Private* d, Window* window, Window* parent, int kind, QWidget* content);
    // Makes an owning window: the content goes when the window goes.
    static void adoptContent(Private* d, Window* window);

    // Leaves the window's place when the current window is it or lies below it: force-
    // closes from the current window up to the window's parent. Destructors call it.
    static void closeSubtree(Window* window);
    static bool transition(Window* from, Window* to, Action action);
    static bool runStep(Window* from, Window* to, Direction direction, Action action);
    static QRunnable* transitionAction(Window* from, Window* to, Direction direction, Action action);
    static QRunnable* nativeOrGraphicsHide(Window* from, Window* to, Direction direction);

    static bool isLiveGraphics(const Window* window);
    static bool contentIsLive(const Private* d);
    static void emitSignal(Window* window, void (Window::*signal)(), void (Notifier::*repeat)(Window*));

    // Graphics windows: the slide between two pages of one view.
    static bool renderingSnapshot;
    // The slide made last; running, or waiting for the one before it.
    static QAbstractAnimation* lastSlide();
    static QRunnable* graphicsSwitch(Window* from, Window* to, Direction direction);
    static void orientationChanged(Window* window);
    static void polishView(Window* window);
    static void dressView(Private* d, QWidget* content);
    static void pageEvent(Window* window, QEvent* event);
    static void releaseProxy(Window* window);
};

#endif
