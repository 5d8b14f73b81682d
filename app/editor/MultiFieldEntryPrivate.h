#ifndef TAVIX_MULTIFIELDENTRYPRIVATE_H
#define TAVIX_MULTIFIELDENTRYPRIVATE_H

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSet>
#include <QString>
#include <QVariant>

class Config;
class LineEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace Tavix {
class Field;
class Todo;
}

// The private block of MultiFieldEntry.
struct MultiFieldEntryPrivate
{
    QHBoxLayout* lineEditLayout = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QPushButton* backspaceButton = nullptr;
    QLabel* marker = nullptr;
    QPixmap background;
    bool pressedOnSelected = false;
    // A field's caret and selected text at one moment.
    struct Caret
    {
        QPointer<LineEdit> field;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    // The selected field's caret before a press on a field, kept until the release: a drag
    // that takes the press over puts it back. The press gives the focus to the pressed
    // field first, which drops the selected text of the field it left: that field's caret
    // is taken as it lost the focus.
    Caret press;
    bool pressPending = false;
    Caret focusLeft;
    QPointer<QPropertyAnimation> scrollAnimation; // the scroll to the selected field
    QList<LineEdit*> lineEdits;   // display order; owned by the row
    Config* config = nullptr;
    Tavix::Todo* todo = nullptr;  // not owned
    LineEdit* selected = nullptr;
    // Values chosen for a field from a value provider, by key (0: a contact's local id).
    QHash<LineEdit*, QHash<int, QVariant>> values;
    // Fields whose text the user typed into.
    QSet<LineEdit*> edited;
    // The task's Fields the row showed when it was loaded: only these can the user remove
    // from the row. Compared, never read through.
    QSet<const Tavix::Field*> loadedFields;
    // Fields whose text is no longer the contact their Field names: edited by hand, or
    // given a value that is not a contact.
    QSet<LineEdit*> contactDropped;
    // Fields showing a token that names no Field of the task, with that token.
    QHash<LineEdit*, QString> unmatchedTokens;
    // The date field being typed in, and the date text it showed before.
    LineEdit* typedDate = nullptr;
    QString shownDate;
    // The empty action field put in front of a lone date for the task's words.
    LineEdit* wordsPlace = nullptr;
};

#endif
