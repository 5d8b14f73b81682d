#ifndef TAVIX_TODOWIDGET_H
#define TAVIX_TODOWIDGET_H

#include <QLabel>

#include <memory>

namespace Tavix {
class Todo;
}

struct TodoWidgetPrivate;

// The block of a timed task in a day or week column: a white box with the task's title
// fitted into it and, for a done or alarmed task, an icon at its top right.
class TodoWidget : public QLabel
{
    Q_OBJECT

public:
    // mode is the kind of the day widget that makes the block (day or week column).
    TodoWidget(QWidget* parent, int mode, Tavix::Todo* todo, int columnIndex, int columnCount);
    ~TodoWidget() override;

    Tavix::Todo* todo() const;
    int columnIndex() const;
    int columnCount() const;
    void setColumnCount(int count);
    // The task's length in hours; 1 for a task without length.
    double durationHours() const;

    // What the block shows, as laid out for its size.
    QString text() const;
    QRect textRect() const;
    QRect iconRect() const;

    void updateColors();
    void updateLayout();

signals:
    void resizeTodo(int);
    void todoMoved();

public slots:
    void todoChanged(Tavix::Todo*);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitSingleLine();

    std::unique_ptr<TodoWidgetPrivate> d;
};

#endif
