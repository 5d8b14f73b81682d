#ifndef TAVIX_TODOITEMWIDGET_H
#define TAVIX_TODOITEMWIDGET_H

#include <QWidget>

#include <memory>

class QLabel;
class TextureButton;
struct TodoItemWidgetPrivate;

namespace Tavix {
class Todo;
}

// The widget behind one task-list row: status icon, done mark, one-line title and an edit
// button over a themed background that changes when pressed. It is never shown; the list
// renders it into a cached picture whenever isDirty() says its look changed.
class TodoItemWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int LandscapeWidth = 785;
    static constexpr int PortraitWidth = 480;
    static constexpr int RowHeight = 80;
    static constexpr int LandscapeTitleLength = 48;
    static constexpr int PortraitTitleLength = 23;

    explicit TodoItemWidget(QWidget* parent = nullptr);
    ~TodoItemWidget() override;

    // Shows the task's title, status icon and done mark. A null or deleted task changes
    // nothing.
    void setTodo(Tavix::Todo* task);
    Tavix::Todo* todo() const;
    void setPressed(bool pressed);
    bool isPressed() const;
    void setPortrait(bool portrait);

    bool isDirty() const;
    void clearDirty();

    // The theme image names of the current background, status icon and done mark (an
    // empty name when no mark is shown).
    QString backgroundName() const;
    QString statusIconName() const;
    QString doneMarkName() const;

    QLabel* titleLabel() const;
    TextureButton* editButton() const;

signals:
    void refresh();

public slots:
    void projectQueryFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<TodoItemWidgetPrivate> d;
};

#endif
