/*
 * Runs two fades in a loop: the end of the fade-out starts the fade-in, and the end of the fade-in
 * starts the fade-out again while the pulsing flag is set. Gaining the focus sets the flag and
 * starts the loop. Losing it only clears the flag, so a running fade is never cut off.
 */
#include "FieldLabel.h"

#include "PulseAnimation.h"

#include <QPropertyAnimation>

struct FieldLabelPrivate
{
    std::unique_ptr<QPropertyAnimation> fadeOut;
    std::unique_ptr<QPropertyAnimation> fadeIn;
    bool pulsing = true;
    int pulse = 255;
};

FieldLabel::FieldLabel(QWidget* parent)
    : QLabel(parent)
    , d(new FieldLabelPrivate)
{
    setFocusPolicy(Qt::ClickFocus);
    d->fadeOut.reset(PulseAnimation::fadeOut(this));
    d->fadeIn.reset(PulseAnimation::fadeIn(this));
    connect(d->fadeOut.get(), &QAbstractAnimation::finished, this, &FieldLabel::pulseDown);
    connect(d->fadeIn.get(), &QAbstractAnimation::finished, this, &FieldLabel::pulseUp);
}

FieldLabel::~FieldLabel() = default;

int FieldLabel::pulse() const
{
    return d->pulse;
}

void FieldLabel::setPulse(int value)
{
    // Small steps are dropped to spare style sheet changes: from 255, a value of 240 is ignored
    // and 234 is applied. pulse() therefore gives the last value applied.
    if (qAbs(value - d->pulse) <= 20)
        return;
    setStyleSheet(QStringLiteral("QLabel { color: rgba(255, 255, 255, %1) }").arg(value));
    d->pulse = value;
}

bool FieldLabel::isPulsing() const
{
    return d->pulsing;
}

bool FieldLabel::isAnimating() const
{
    return d->fadeOut->state() == QAbstractAnimation::Running
        || d->fadeIn->state() == QAbstractAnimation::Running;
}

void FieldLabel::focusInEvent(QFocusEvent* event)
{
    emit clicked();
    QLabel::focusInEvent(event);
    d->pulsing = true;
    d->fadeOut->start();
}

void FieldLabel::focusOutEvent(QFocusEvent* event)
{
    d->pulsing = false;
    QLabel::focusOutEvent(event);
}

void FieldLabel::pulseUp()
{
    if (d->pulsing)
        d->fadeOut->start();
}

void FieldLabel::pulseDown()
{
    // Started without asking the flag, so the text brightens again even after the focus is lost.
    d->fadeIn->start();
}
