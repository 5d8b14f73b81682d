#ifndef TAVIX_TEXTEDITOR_H
#define TAVIX_TEXTEDITOR_H

#include <QFont>
#include <QWidget>

namespace Ui {
class TextEditor;
}
namespace Tavix {
class Binary;
class Todo;
} // namespace Tavix

class QAction;
class QTextEdit;

// A full-screen editor for a rich-text note. Each time the window framework hides it,
// a note with text or a title becomes a text attachment (HTML as UTF-8) of its task; an
// editor without a task makes one for its first note and keeps it.
class TextEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TextEditor(QWidget* parent = nullptr);
    ~TextEditor() override;

    void setTodo(Tavix::Todo* todo);
    Tavix::Todo* todo() const;
    QTextEdit* textEdit() const;
    // The menu's entries by their text; null before the editor was first polished.
    QAction* action(const QString& text) const;

signals:
    void binaryCreated(Tavix::Binary* binary);

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void open();
    void setTitle();
    void setFont();
    void setAlignRight();
    void setAlignCenter();
    void setAlignLeft();
    void setAlignJustify();
    void setBold();
    void setItalic();
    void setUnderlined();
    void fontSelected(const QFont& font);

private:
    struct Private;
    void buildMenu();
    void save();

    Ui::TextEditor* ui;
    Private* d;
};

#endif
