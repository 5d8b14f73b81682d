#ifndef TAVIX_SLOTANIMATION_H
#define TAVIX_SLOTANIMATION_H

#include <QAbstractAnimation>

#include <memory>

struct SlotAnimationPrivate;

// A step of length zero inside an animation group that calls a slot (a plain name
// such as "makeVisible", no signature) each time the step starts.
class SlotAnimation : public QAbstractAnimation
{
    Q_OBJECT

public:
    SlotAnimation(QObject* receiver, const char* method, QObject* parent = nullptr);
    ~SlotAnimation() override;

    int duration() const override;

protected:
    void updateCurrentTime(int currentTime) override;
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;

private:
    std::unique_ptr<SlotAnimationPrivate> d;
};

#endif
