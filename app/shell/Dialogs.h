#ifndef TAVIX_DIALOGS_H
#define TAVIX_DIALOGS_H

#include <QColor>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

// Every modal question of the program goes through here, so that tests can answer it
// without a running dialog and read what was asked.
//
// Without an answerer the real dialog runs (QMessageBox, QInputDialog); a message box
// shows no icon, whatever its kind (the kind tells an answerer what was asked), and its
// buttons' plain words without underlined access keys. With one, the
// answerer gets the request and its reply stands for the user's choice:
//  - message boxes: a QMessageBox::StandardButton as int (an invalid reply: the fallback
//    button: the default button, else Cancel, No or Ok, whichever the box offers first);
//  - text and item input, file choice: a QString (an invalid reply: cancelled);
//  - number input: an int; colour choice: a QColor or a colour name (an invalid reply:
//    cancelled).
class Dialogs
{
public:
    enum Kind { Information, Warning, Critical, Question, TextInput, ItemInput, OpenFile, IntInput,
                ColorChoice, SaveFile };

    struct Request
    {
        Kind kind = Information;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QStringList items;   // item input: the choices
        QString value;       // text input: the preset text; item input: the preset item;
                             // file choice: the folder (or file) it starts at; number
                             // input: the preset number; colour choice: the preset colour
        int minimum = 0;     // number input: the range offered
        int maximum = 0;
        QString filter;      // file choice: the name filter
        bool editable = false; // item input: the user may type an item of their own
        int closeAfterMs = 0;  // message boxes: the box closes itself after this long, as if
                               // the fallback button (below) was pressed; 0: it waits
        QPointer<QWidget> parent; // message boxes: the widget the box was asked for, if any
    };

    using Answerer = std::function<QVariant(const Request&)>;

    static QMessageBox::StandardButton information(QWidget* parent, const QString& title,
                                                   const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton question(
        QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // A message box of any kind, as the request describes it (one that closes itself, say).
    static QMessageBox::StandardButton messageBox(QWidget* parent, const Request& request);

    // Returns the entered text; *ok tells whether the user confirmed.
    static QString getText(QWidget* parent, const QString& title, const QString& label,
                           const QString& text = QString(), bool* ok = nullptr);
    // Returns the chosen item; *ok tells whether the user confirmed. An editable chooser
    // also takes a text the user typed (an answerer's reply need not be an item then).
    static QString getItem(QWidget* parent, const QString& title, const QString& label,
                           const QStringList& items, int current = 0, bool* ok = nullptr,
                           bool editable = false);

    // Returns the chosen file's path; a null string when the user cancelled.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);

    // Returns the entered number; *ok tells whether the user confirmed. A preset outside
    // the range opens at the nearest bound.
    static int getInt(QWidget* parent, const QString& title, const QString& label, int value,
                      int minimum, int maximum, int step = 1, bool* ok = nullptr);
    // Returns the chosen colour; an invalid colour when the user cancelled. The real
    // dialog is the program's own chooser of colour discs (ColorChoiceDialog), titled
    // "Select Color" when no title is given.
    static QColor getColor(const QColor& initial, QWidget* parent, const QString& title = QString());
    // Returns the path to save to; a null string when the user cancelled.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);

    // The message box the real dialog runs for a request, not yet shown (screenshots show
    // it without its loop).
    static std::unique_ptr<QMessageBox> newMessageBox(QWidget* parent, const Request& request);

    // The dark look of the program's dialogs: light words on the theme's dark panel.
    static QString styleSheet();

    // Tests: answer every later request with the given function; an empty one restores
    // the real dialogs. The requests made are kept until the answerer is replaced.
    static void setAnswerer(const Answerer& answerer);
    static QList<Request> requests();

private:
    static QMessageBox::StandardButton messageBox(
        QWidget* parent, Kind kind, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};

#endif
