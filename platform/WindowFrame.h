#ifndef TAVIX_PLATFORM_WINDOWFRAME_H
#define TAVIX_PLATFORM_WINDOWFRAME_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <QMenu>
class QScreen;
class QWidget;

namespace Tavix {
namespace Platform {

class FrameBar;

// What the phone's window manager gave every window, for a desktop: a bar of 56 pixels
// at the top of the screen with the top window's title, a back arrow that closes that
// window the way the window manager's close does (so its own close handling runs), and
// the window's menu, opened by a tap on the title, made of the actions of the window's
// menu bar (which the frame keeps hidden). Windows go undecorated below the bar, at the
// size of the phone's content area; a newly shown window takes the keyboard focus, and
// Escape works as the back arrow. The bar and the windows keep to the phone's screen at
// the top left of a larger one, so the rest of a desktop stays free. One frame per
// program, installed by its main.
class WindowFrame : public QObject
{
    Q_OBJECT
public:
    ~WindowFrame() override;

    // The frame of this program, made on first use; windows shown afterwards are framed.
    static WindowFrame* install();
    static WindowFrame* instance();
    // The window the program starts with: no back arrow over it, unless the program says
    // there is a way back within it (a popup over the home).
    static void setHomeWindow(QWidget* window, bool home = true);
    static bool isHomeWindow(const QWidget* window);
    // The phone's screen within this one: 800 × 480 at its top left, or the whole screen
    // when that is smaller either way.
    static QRect phoneArea(const QScreen* screen);
    static QRect phoneArea(const QRect& screenGeometry);
    // The part of the phone's screen below the bar that a framed window fills.
    static QRect contentArea(const QScreen* screen);

    // The framed window on top, or null when none shows.
    QWidget* topWindow() const;
    FrameBar* bar() const { return m_bar; }
    // Whether the frame shows the window under its bar (a window or a dialog that is no
    // question box), or leaves it as it is.
    bool isFramed(const QWidget* widget) const;
    // The window menu while it is open, else null.
    QMenu* openMenu() const { return m_menu.data(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Closes the top window as the phone's back arrow did; nothing on the home window.
    void back();
    // Opens the top window's menu below its title; nothing when the window has none.
    void showMenu();

private:
    WindowFrame();

    // A question box: a top-level dialog the frame leaves unframed over its window.
    bool isBox(const QWidget* widget) const;
    // Places a box centred on its window, wholly on the phone's screen.
    void keepOnPhone(QWidget* box) const;
    void windowShown(QWidget* window);
    void windowHidden(QWidget* window);
    void place(QWidget* window) const;
    void activateTop();
    void refresh();
    // Whether a window that shows asks for the busy sign: the bar shows it also while a
    // dialog stands over that window, as a clean-up's choice does while it works.
    bool isAnyWindowBusy() const;

    FrameBar* m_bar = nullptr;
    QList<QPointer<QWidget>> m_windows;
    QPointer<QMenu> m_menu;
};

} // namespace Platform
} // namespace Tavix

#endif
