#ifndef TAVIX_SKETCH_H
#define TAVIX_SKETCH_H

#include <QWidget>

namespace Ui {
class Sketch;
}
namespace Tavix {
class Binary;
class Todo;
} // namespace Tavix

class QPushButton;
class SketchWidget;

// The sketch pad's window: a 1000 x 1000 canvas larger than the screen, panned with four
// arrow buttons, and a menu of tools. Each time the window framework hides it, the
// whole picture becomes a PNG attachment of its task.
class Sketch : public QWidget
{
    Q_OBJECT

public:
    explicit Sketch(QWidget* parent = nullptr);
    ~Sketch() override;

    void setTodo(Tavix::Todo* todo);
    Tavix::Todo* todo() const;
    SketchWidget* canvas() const;
    // The area the canvas is panned in; its origin is the canvas's home position.
    QWidget* viewport() const;
    QPushButton* upButton() const;
    QPushButton* downButton() const;
    QPushButton* leftButton() const;
    QPushButton* rightButton() const;

    static constexpr int PanStep = 160;
    static constexpr int PanDurationMs = 150;

signals:
    void binaryCreated(Tavix::Binary* binary);

public slots:
    void moveUp();
    void moveDown();
    void moveLeft();
    void moveRight();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    void buildMenu();
    void placeButtons(const QSize& size);
    void panTo(const QPoint& target);
    void save();

    Ui::Sketch* ui;
    Private* d;
};

#endif
