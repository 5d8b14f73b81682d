#ifndef TAVIX_STATESWITCHERBUTTON_H
#define TAVIX_STATESWITCHERBUTTON_H

#include <QPushButton>
#include <QRect>

class QLabel;

// The time chooser's side switch: a tall button half outside the chooser's parent that
// reads SET END at the right edge and SET START at the left. A tap slides it to the other
// edge in 200 ms; it is disabled during the slide and says switched() when it arrives.
class StateSwitcherButton : public QPushButton
{
    Q_OBJECT

public:
    enum State { LeftSide = 0, RightSide = 1 };
    Q_ENUM(State)

    explicit StateSwitcherButton(QWidget* parent);

    State state() const;
    // Moves at once to the side's position; nothing when already on that side.
    void setState(State state);

    QRect leftPosition() const;
    QRect rightPosition() const;

signals:
    void switched();

public slots:
    void switchSide();
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void switchAnimationFinished();
    void _clicked();

private:
    QLabel* m_endLabel;
    QLabel* m_startLabel;
    QRect m_left;
    QRect m_right;
    State m_state = LeftSide;
};

#endif
