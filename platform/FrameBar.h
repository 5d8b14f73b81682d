#ifndef TAVIX_PLATFORM_FRAMEBAR_H
#define TAVIX_PLATFORM_FRAMEBAR_H

#include <QTimer>
#include <QWidget>

namespace Tavix {
namespace Platform {

// The bar the phone's window manager drew above every window: a back arrow at the left,
// then the window's title, with a mark after it when a tap on the title opens a menu, and
// a turning busy sign at the right while a window asks for one. A
// desktop window manager's close on the bar itself stays with the bar: it is asked of the
// window the bar stands for, as the back arrow asks it.
class FrameBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 56;

    explicit FrameBar(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool isBackVisible() const { return m_backVisible; }
    void setBackVisible(bool visible);
    bool hasMenu() const { return m_hasMenu; }
    void setHasMenu(bool hasMenu);
    bool isBusy() const { return m_busy; }
    // Shows or hides the busy sign, painted at once: the work that asks for it may hold the
    // event loop until it is done.
    void setBusy(bool busy);

    // Where the arrow and the title take taps, in the bar's coordinates.
    QRect backArea() const;
    QRect titleArea() const;
    // Where the busy sign turns; empty while the bar shows none.
    QRect busyArea() const;

signals:
    void backClicked();
    void titleClicked();
    // The window manager's close, which the bar refused.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Part { None, Back, Title };
    Part partAt(const QPoint& point) const;

    QString m_title;
    bool m_backVisible = false;
    bool m_hasMenu = false;
    bool m_busy = false;
    int m_busyAngle = 0;
    QTimer m_busyTurn;
    Part m_pressed = Part::None;
};

} // namespace Platform
} // namespace Tavix

#endif
