#ifndef TAVIX_MENUPREVIEW_H
#define TAVIX_MENUPREVIEW_H

#include <QAbstractButton>
#include <QList>

#include <memory>

class MenuPreviewLabel;
struct MenuPreviewPrivate;

namespace Tavix {
class Todo;
}

// A home tile: a themed background with three text lines that show the first three tasks
// added (or, on the calendar tile, its counts). A click emits previewClicked().
class MenuPreview : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int LineCount = 3;
    // Longest task text handed to a line.
    static constexpr int TodoTextLength = 30;

    explicit MenuPreview(QWidget* parent = nullptr);
    ~MenuPreview() override;

    void setTexture(const QPixmap& texture);
    void setColor(const QColor& color);
    void setIcon(const QPixmap& icon);

    // Forgets the tasks and blanks the lines.
    void clear();
    // Counts the task; the first three tasks fill the lines in order.
    void addTodo(Tavix::Todo* todo);
    // The tasks on the lines, and how many tasks were added since the last clear().
    QList<Tavix::Todo*> todos() const;
    int count() const;

    // Writes one line as a plain text with its icon.
    void setLineText(int line, const QString& text);
    // Writes one line as a caption and a count with its icon (the calendar tile's counts):
    // the count is shown whole.
    void setLineCount(int line, const QString& caption, int count);

    // The calendar tile: counts the undone tasks and occurrences of tomorrow, this week
    // and next week (weeks start on Monday or Sunday as set) into the three lines. Runs
    // the three queries on this thread; logs INFO "Now is <date-time>".
    void updateCalendarCounts();
    MenuPreviewLabel* line(int index) const;

signals:
    void previewClicked();

public slots:
    void slotClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One text size for the three lines: the largest at which each shows its text whole.
    void fitLines();
    // The line with its icon, repainted, after a new text.
    void showLine(MenuPreviewLabel* line);

    std::unique_ptr<MenuPreviewPrivate> d;
};

// The one-line text of a task, at most maxLength characters: its title cut with " ...",
// else its note, else "no text".
QString todoDisplayText(const Tavix::Todo* todo, int maxLength);

#endif
