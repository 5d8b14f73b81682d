#ifndef TAVIX_PULSEANIMATION_H
#define TAVIX_PULSEANIMATION_H

class QObject;
class QPropertyAnimation;

// The two halves of the blink of a focused field or label: its "pulse" property (the
// alpha of its text) fades from 255 to 64 and back, 500 ms each way. The caller owns
// the animation.
namespace PulseAnimation {

QPropertyAnimation* fadeOut(QObject* target);
QPropertyAnimation* fadeIn(QObject* target);

} // namespace PulseAnimation

#endif
