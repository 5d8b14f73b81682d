#ifndef TAVIX_TODOWIDGET_H
#define TAVIX_TODOWIDGET_H

#include <QFont>
#include <QList>
#include <QVector>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <memory>

class QPaintDevice;
class QPainter;
class TitleMemo;

namespace Tavix {
class Todo;
}

struct TodoWidgetPrivate;

// The block of a timed task in a day or week column: a white box with the task's title
// fitted into it and, for a done or alarmed task, an icon at its top right. A block is no
// widget of its own: its day column places it, paints it and finds it under a tap, so a
// week of many tasks costs no window-system objects. The title is fitted when it is
// first needed (painted or asked for), so blocks scrolled out of sight cost no text layout.
class TodoWidget
{
public:
    // mode is the kind of the day widget that makes the block (day or week column); title
    // the task's display title, as todoDisplayText() gives it for 100 characters.
    TodoWidget(int mode, Tavix::Todo* todo, const QString& title, int columnIndex, int columnCount);
    // The same, with the task's display title read when the block is first painted or
    // asked for what it shows.
    TodoWidget(int mode, Tavix::Todo* todo, int columnIndex, int columnCount);
    // The block that stands for the tasks that did not fit beside the others: "+N".
    TodoWidget(int mode, const QList<Tavix::Todo*>& hidden);
    ~TodoWidget();
    // The block made anew for another task or "+N", keeping only its memory: a column
    // placed again reuses its blocks.
    void reset(int mode, Tavix::Todo* todo, int columnIndex, int columnCount);
    void reset(int mode, const QVector<Tavix::Todo*>& hidden);
    TodoWidget(const TodoWidget&) = delete;
    TodoWidget& operator=(const TodoWidget&) = delete;

    Tavix::Todo* todo() const;
    int columnIndex() const;
    int columnCount() const;
    void setColumnCount(int count);

    // How many tasks a "+N" block stands for, and which; 0 and none for the block of a task.
    int hiddenCount() const;
    QList<Tavix::Todo*> hiddenTodos() const;
    static QString moreText(int hiddenCount);
    // Every block is at least one line of its font high, and wide enough for a few words:
    // a week column's narrow blocks shrink their titles, a day column's show more of them.
    static int minimumHeight(int mode);
    static int minimumWidth(int mode);

    // The block's place in its day column.
    QRect geometry() const;
    void setGeometry(const QRect& geometry);
    int x() const { return geometry().x(); }
    int y() const { return geometry().y(); }
    int width() const { return geometry().width(); }
    int height() const { return geometry().height(); }
    QSize size() const { return geometry().size(); }

    // The two icons the block may show; a null pixmap draws nothing.
    void setImages(const QPixmap& alarmImage, const QPixmap& doneImage);

    // What the block shows, as laid out for its size.
    QString text() const;
    QRect textRect() const;
    QRect iconRect() const;
    // The title's font: the block's own, or a smaller one where the block is narrow or low;
    // a "+N" block's count, smaller where the block is narrow.
    QFont font() const;

    // The box of a block or a bar, without its text.
    static void drawBox(QPainter& painter, const QRect& box);

    // The block as drawn at its size, made the first time it is asked for after a change
    // and kept from then on (null for a block that shows nothing).
    QPixmap picture(TitleMemo& titles) const;
    // The cache key of the picture made last, 0 while none is made.
    qint64 pictureKey() const;
    // Paints the block at its place in the column.
    void paint(QPainter& painter) const;
    // The same, reading a title not read yet through the painter's memo of titles.
    void paint(QPainter& painter, TitleMemo& titles) const;
    // Paints the block alone, its top left at the device's origin.
    void render(QPaintDevice* device) const;

private:
    void ensureLayout() const;
    void drawMore(QPainter& painter, const QPoint& at) const;
    // The font of a "+N" block's count, small enough for the count to fit the block.
    QFont moreFont() const;
    // Draws the block with its top left at a point of the painter.
    void draw(QPainter& painter, const QPoint& at) const;

    std::unique_ptr<TodoWidgetPrivate> d;
};

#endif
