/*
 * Draws a window's title bar and turns mouse clicks into signals; it carries out none of the
 * actions itself. The area methods are shared by painting and hit testing, so what is drawn and
 * what takes a tap stay in step. Setters change the state and ask for a repaint only when the
 * value differs. A timer runs while the bar is busy and moves the sign's angle on.
 */
#include "FrameBar.h"

#include "ProgressIndicator.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace Tavix {
namespace Platform {

namespace {

const int ArrowWidth = 72;
const int TitleMargin = 16;
const int MenuMarkWidth = 28;
const int BusySize = 40;
const int BusyTurnMs = 80;
// The program's dark chrome, as its menus show it.
const QColor Background(0x1f, 0x25, 0x2f);
const QColor Ink(0xeb, 0xee, 0xf2);
const QColor Pressed(0x34, 0x50, 0x6e);
const QColor Rule(0x3a, 0x43, 0x52);

} // namespace

FrameBar::FrameBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("windowFrameBar"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(Height);
    QFont titleFont = font();
    titleFont.setPixelSize(24);
    setFont(titleFont);
    m_busyTurn.setInterval(BusyTurnMs);
    connect(&m_busyTurn, &QTimer::timeout, this, [this] {
        // Steps of 30 degrees every 80 ms make a full turn in 12 steps, about one second.
        m_busyAngle = (m_busyAngle + 30) % 360;
        update(busyArea());
    });
}

void FrameBar::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        m_busyTurn.start();
    else
        m_busyTurn.stop();
    if (isVisible())
        repaint();
}

void FrameBar::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void FrameBar::setBackVisible(bool visible)
{
    if (visible == m_backVisible)
        return;
    m_backVisible = visible;
    update();
}

void FrameBar::setHasMenu(bool hasMenu)
{
    if (hasMenu == m_hasMenu)
        return;
    m_hasMenu = hasMenu;
    update();
}

void FrameBar::closeEvent(QCloseEvent* event)
{
    // Only the program takes its bar away; the window manager's close is no way to lose
    // the title, the menu and the arrow.
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    emit closeRequested();
}

QRect FrameBar::backArea() const
{
    // The empty rectangle contains no point, so a hidden arrow cannot be hit.
    return m_backVisible ? QRect(0, 0, ArrowWidth, height()) : QRect();
}

QRect FrameBar::titleArea() const
{
    const int left = m_backVisible ? ArrowWidth : 0;
    return QRect(left, 0, width() - left, height());
}

QRect FrameBar::busyArea() const
{
    if (!m_busy)
        return QRect();
    // In a bar 800 wide and 56 high the sign starts at x = 800 - 8 - 40 = 752 and y = 8.
    return QRect(width() - TitleMargin / 2 - BusySize, (height() - BusySize) / 2, BusySize, BusySize);
}

FrameBar::Part FrameBar::partAt(const QPoint& point) const
{
    if (backArea().contains(point))
        return Part::Back;
    // The title area runs to the right edge, under the busy sign too, so a tap on the sign counts
    // as a tap on the title.
    if (titleArea().contains(point))
        return Part::Title;
    return Part::None;
}

void FrameBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Background);
    painter.fillRect(QRect(0, height() - 2, width(), 2), Pressed);
    const QColor ink = Ink;

    // The highlight stops two pixels short of the bottom to leave the line drawn there visible.
    if (m_pressed == Part::Back && m_backVisible)
        painter.fillRect(backArea().adjusted(0, 0, 0, -2), Pressed);
    else if (m_pressed == Part::Title)
        painter.fillRect(titleArea().adjusted(0, 0, 0, -2), Pressed);

    if (m_backVisible) {
        const QRect area = backArea();
        const QPointF tip(area.left() + 22, area.center().y() + 0.5);
        QPainterPath arrow;
        arrow.moveTo(tip + QPointF(12, -12));
        arrow.lineTo(tip);
        arrow.lineTo(tip + QPointF(12, 12));
        arrow.moveTo(tip);
        arrow.lineTo(tip + QPointF(30, 0));
        painter.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(arrow);
        painter.fillRect(QRect(area.right(), 12, 1, height() - 24), Rule);
    }

    QRect textArea = titleArea().adjusted(TitleMargin, 0, -TitleMargin, -2);
    if (m_hasMenu)
        textArea.setRight(textArea.right() - MenuMarkWidth);
    // This sets the right edge anew from the busy sign and so replaces the menu adjustment above,
    // which is why the mark's width is taken off again. With a bar 800 wide and a menu, the edge
    // is 752 - 16 - 28 = 708.
    if (m_busy)
        textArea.setRight(busyArea().left() - TitleMargin - (m_hasMenu ? MenuMarkWidth : 0));
    const QString shown = fontMetrics().elidedText(m_title, Qt::ElideRight, textArea.width());
    painter.setPen(ink);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, shown);

    if (m_hasMenu) {
        // The mark follows the shortened text, not the full title. Its gap of 12 and width of 14
        // fit in the 28 pixels kept free for it, so it stays clear of the busy sign even after a
        // title that fills the area.
        const int x = textArea.left() + fontMetrics().horizontalAdvance(shown) + 12;
        const int y = textArea.center().y();
        QPainterPath mark;
        mark.moveTo(x, y - 4);
        mark.lineTo(x + 14, y - 4);
        mark.lineTo(x + 7, y + 4);
        mark.closeSubpath();
        painter.fillPath(mark, ink);
    }

    if (m_busy)
        paintProgressSpinner(painter, busyArea(), m_busyAngle);
}

void FrameBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? partAt(event->pos()) : Part::None;
    update();
}

void FrameBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The pressed part is cleared before any signal goes out, and a click counts only if the
    // release falls on the part that was pressed. A press outside both parts gives None, which
    // matches neither signal below.
    const Part pressed = m_pressed;
    m_pressed = Part::None;
    update();
    if (event->button() != Qt::LeftButton || pressed != partAt(event->pos()))
        return;
    if (pressed == Part::Back)
        emit backClicked();
    else if (pressed == Part::Title)
        emit titleClicked();
}

} // namespace Platform
} // namespace Tavix
