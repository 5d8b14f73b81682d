/*
 * Slides a two-faced button between two fixed places; which of its two labels can be read depends
 * on the half that the parent's edge cuts off. A click starts the slide, and m_state changes only
 * once the slide has finished, just before switched() goes out, so state() still names the side
 * being left while the button moves. setState() changes side without animation or signal.
 */
#include "StateSwitcherButton.h"

#include "ThemeEngine.h"
#include "ThemeFont.h"

#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

const int buttonWidth = 95;
const int buttonHeight = 252;
const int parentWidth = 800;

QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ThemeFont::font(12));
    // Black words on the light face; inside a button a label draws in the button's role.
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    // Taps on the words go to the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

StateSwitcherButton::StateSwitcherButton(QWidget* parent)
    : QPushButton(parent)
{
    setFixedSize(buttonWidth, buttonHeight);
    m_endLabel = makeLabel(QStringLiteral("S\nE\nT\n \nE\nN\nD"), this);
    m_startLabel = makeLabel(QStringLiteral("S\nE\nT\n \nS\nT\nA\nR\nT"), this);
    // Placed for the labels' first 100 x 30 size; Qt fits them to their words when shown.
    m_endLabel->move(buttonWidth / 2 + 5 - (30 - 1), buttonHeight / 2 - 100 / 2 - 6);
    // Here x is 47 + 6 + 23 - 15 = 61, in the right half, the one in view at the left edge. The
    // end label starts at 47 + 5 - 29 = 23, in the left half.
    m_startLabel->move(buttonWidth / 2 + 6 + (buttonWidth / 2) / 2 - 30 / 2, 50);
    // Whole-number halves: 95 / 2 is 47, so the edges are -47 and 800 - 47 = 753. QRect counts
    // both corners as inside, giving 96 x 253, but the fixed size holds the button at 95 x 252.
    const int leftEdge = -(buttonWidth / 2);
    const int rightEdge = parentWidth - buttonWidth / 2;
    m_left = QRect(QPoint(leftEdge, 0), QPoint(leftEdge + buttonWidth, buttonHeight));
    m_right = QRect(QPoint(rightEdge, 0), QPoint(rightEdge + buttonWidth, buttonHeight));
    connect(this, &QPushButton::clicked, this, &StateSwitcherButton::_clicked);
}

StateSwitcherButton::State StateSwitcherButton::state() const
{
    return m_state;
}

void StateSwitcherButton::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    setGeometry(state == LeftSide ? m_left : m_right);
}

QRect StateSwitcherButton::leftPosition() const
{
    return m_left;
}

QRect StateSwitcherButton::rightPosition() const
{
    return m_right;
}

void StateSwitcherButton::switchSide()
{
    // A slide asked for during a slide replaces it (Qt stops the running one).
    auto* slide = new QPropertyAnimation(this, "geometry");
    slide->setDuration(200);
    slide->setStartValue(geometry());
    slide->setEndValue(m_state == LeftSide ? m_right : m_left);
    connect(slide, &QPropertyAnimation::finished, this, &StateSwitcherButton::switchAnimationFinished);
    setEnabled(false);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void StateSwitcherButton::setVisible(bool visible)
{
    QPushButton::setVisible(visible);
    // A new button counts as LeftSide without having been moved there, and setState(LeftSide) then
    // returns early, so this is what places it.
    if (m_state == LeftSide)
        setGeometry(m_left);
}

void StateSwitcherButton::switchAnimationFinished()
{
    setEnabled(true);
    m_state = m_state == LeftSide ? RightSide : LeftSide;
    emit switched();
}

void StateSwitcherButton::_clicked()
{
    switchSide();
}

void StateSwitcherButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QString name = isDown() ? QStringLiteral("TimeChooserStateSwitcherButtonPressed")
                                  : QStringLiteral("TimeChooserStateSwitcherButtonNormal");
    const QPixmap face = ThemeEngine::instance()->pixmap(name);
    if (!face.isNull())
        painter.drawPixmap(rect(), face);
}
