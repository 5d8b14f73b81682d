/*
 * Both fades come from one helper that only sets the animation up: nothing here starts it, and
 * since it has no parent, deleting the target does not delete the animation object.
 */
#include "PulseAnimation.h"

#include <QPropertyAnimation>

namespace {

QPropertyAnimation* pulse(QObject* target, int from, int to, QEasingCurve::Type curve)
{
    auto* animation = new QPropertyAnimation(target, "pulse");
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(500);
    animation->setEasingCurve(curve);
    return animation;
}

} // namespace

namespace PulseAnimation {

QPropertyAnimation* fadeOut(QObject* target)
{
    return pulse(target, 255, 64, QEasingCurve::InQuad);
}

QPropertyAnimation* fadeIn(QObject* target)
{
    return pulse(target, 64, 255, QEasingCurve::OutQuad);
}

} // namespace PulseAnimation
