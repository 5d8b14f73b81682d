/*
 * Wraps a QTextEdit with a menu of formatting commands and stores its contents when the editor is
 * hidden by the program. The menu is built on the first polish event, and its entries call slots
 * that act on the text at the cursor or on the selection. Saving creates a new attachment under
 * the store lock, adds it to the task, synchronizes the pool and announces the attachment once the
 * lock is released.
 */
#include "TextEditor.h"

#include "ui_TextEditor.h"

#include "AttachmentMenu.h"
#include "Binary.h"
#include "Dialogs.h"
#include "NewAttachment.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "TavixFontDialog.h"
#include "TavixLog.h"
#include "Todo.h"
#include "UiUtilities.h"

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QHideEvent>
#include <QMenu>
#include <QTextDocument>

struct TextEditor::Private
{
    QAction* italicAction = nullptr;
    QAction* boldAction = nullptr;
    QAction* underlineAction = nullptr;
    Tavix::Todo* task = nullptr;
    // Null until buildMenu() has run; event() and action() both rely on that.
    QMenu* menu = nullptr;
};

TextEditor::TextEditor(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::TextEditor)
    , d(new Private)
{
    ui->setupUi(this);
    ui->textEdit->setMouseTracking(true);
    // The page sits on the theme's dark panel colour, like the menu bar above it.
    QPalette frame = palette();
    frame.setColor(QPalette::Window, QColor(27, 32, 41));
    setPalette(frame);
    // Without this a child widget does not paint the palette's window colour at all.
    setAutoFillBackground(true);
}

TextEditor::~TextEditor()
{
    delete ui;
    delete d;
}

void TextEditor::setTodo(Tavix::Todo* todo)
{
    d->task = todo;
}

Tavix::Todo* TextEditor::todo() const
{
    return d->task;
}

QTextEdit* TextEditor::textEdit() const
{
    return ui->textEdit;
}

QAction* TextEditor::action(const QString& text) const
{
    if (!d->menu)
        return nullptr;
    // Compares with the translated text the entries were built with, so the caller must pass the
    // same translation.
    for (QAction* entry : d->menu->actions())
        if (entry->text() == text)
            return entry;
    return nullptr;
}

bool TextEditor::event(QEvent* event)
{
    // The polish event comes before the editor is first shown, when it normally sits in its final
    // window, which buildMenu() needs for the title. The null check keeps a later polish from
    // building a second menu.
    if (event->type() == QEvent::Polish && !d->menu)
        buildMenu();
    return QWidget::event(event);
}

void TextEditor::buildMenu()
{
    window()->setWindowTitle(tr("Text editor"));
    d->menu = AttachmentMenu::install(this, QStringLiteral("textMenu"));
    d->menu->addAction(tr("Open file"), this, &TextEditor::open);
    d->menu->addAction(tr("Set title"), this, &TextEditor::setTitle);
    d->menu->addAction(tr("Set font"), this, &TextEditor::setFont);

    // Makes an entry that carries a check mark. Qt switches the mark before it calls the slot, so
    // setBold() and its like read the new state.
    auto checkable = [this](const QString& text, void (TextEditor::*slot)()) {
        QAction* entry = d->menu->addAction(text, this, slot);
        entry->setCheckable(true);
        return entry;
    };
    d->boldAction = checkable(tr("Bold"), &TextEditor::setBold);
    d->italicAction = checkable(tr("Italic"), &TextEditor::setItalic);
    d->underlineAction = checkable(tr("Underlined"), &TextEditor::setUnderlined);

    auto* alignment = new QActionGroup(this);
    alignment->setExclusive(true);
    QAction* left = checkable(tr("Left"), &TextEditor::setAlignLeft);
    // Only sets the mark: setChecked() does not trigger the entry, so setAlignLeft() is not called
    // here.
    left->setChecked(true);
    alignment->addAction(left);
    alignment->addAction(checkable(tr("Center"), &TextEditor::setAlignCenter));
    alignment->addAction(checkable(tr("Right"), &TextEditor::setAlignRight));
    alignment->addAction(checkable(tr("Justify"), &TextEditor::setAlignJustify));
}

void TextEditor::open()
{
    const QString path = Dialogs::getOpenFileName(this, tr("Open text file"), QDir::currentPath(), QString());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        tWarning() << "Cannot open the text file" << path << ":" << file.errorString();
        return;
    }
    QString text;
    while (!file.atEnd()) {
        // Decoding line by line cannot split a character, since the newline byte never occurs
        // inside a multi-byte UTF-8 sequence.
        const QByteArray line = file.readLine();
        const int nul = line.indexOf('\0');
        // Keeps a line only up to its first NUL byte: "ab", NUL, "cd" adds just "ab".
        text += QString::fromUtf8(nul < 0 ? line : line.left(nul));
    }
    // Lets QTextEdit guess the format, so a file that looks like HTML is shown formatted and other
    // text plain.
    ui->textEdit->setText(text);
}

void TextEditor::setTitle()
{
    bool ok = false;
    const QString title = Dialogs::getText(this, tr("Set document title"), tr("Enter title:"),
                                           tr("Untitled"), &ok);
    // A title alone is enough for save() to store the note, and toHtml() writes it into the
    // document's head.
    if (ok)
        ui->textEdit->document()->setMetaInformation(QTextDocument::DocumentTitle, title);
}

// Runs the chooser modally. The chosen font arrives in fontSelected() while exec() is still
// running, so the dialog can be given up right afterwards. The name hides QWidget::setFont() for
// callers of this class.
void TextEditor::setFont()
{
    auto* dialog = new TavixFontDialog(ui->textEdit->font(), this);
    connect(dialog, &TavixFontDialog::fontChanged, this, &TextEditor::fontSelected);
    dialog->exec();
    dialog->deleteLater();
}

void TextEditor::setAlignRight()
{
    ui->textEdit->setAlignment(Qt::AlignRight);
}

void TextEditor::setAlignCenter()
{
    ui->textEdit->setAlignment(Qt::AlignCenter);
}

void TextEditor::setAlignLeft()
{
    ui->textEdit->setAlignment(Qt::AlignLeft);
}

void TextEditor::setAlignJustify()
{
    ui->textEdit->setAlignment(Qt::AlignJustify);
}

void TextEditor::setBold()
{
    ui->textEdit->setFontWeight(d->boldAction->isChecked() ? QFont::Bold : QFont::Normal);
}

void TextEditor::setItalic()
{
    ui->textEdit->setFontItalic(d->italicAction->isChecked());
}

void TextEditor::setUnderlined()
{
    ui->textEdit->setFontUnderline(d->underlineAction->isChecked());
}

void TextEditor::fontSelected(const QFont& font)
{
    // Changes the selected text, or without a selection the text typed next.
    ui->textEdit->setCurrentFont(font);
}

void TextEditor::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window manager hides a minimised window too; only leaving the screen saves.
    if (!event->spontaneous())
        save();
}

void TextEditor::save()
{
    QTextDocument* document = ui->textEdit->document();
    // Skips a note with neither text nor title. A single space counts as text, because nothing is
    // trimmed.
    if (document->toPlainText().isEmpty() && document->metaInformation(QTextDocument::DocumentTitle).isEmpty())
        return;
    // The note may wait for the system's note service: not while the store is locked.
    showInfoprint(tr("Saving, please wait..."));
    Tavix::Binary* binary = nullptr;
    {
        // Held over making the task, adding the attachment and synchronizing, so the three happen
        // under one lock. The block ends before the signal, so receivers run without this lock.
        Tavix::StoreLocker lock;
        // The new task is remembered, so later saves add to it instead of making another.
        if (!d->task)
            d->task = NewAttachment::createTodo(QStringLiteral("Text at %1"));
        // Makes a new attachment on each save; hiding the editor twice with the same text adds
        // two.
        binary = NewAttachment::create(Tavix::Text, tr("Text"), document->toHtml().toUtf8());
        d->task->addBinary(binary);
        Tavix::Pool::instance()->synchronizeToDatabase();
    }
    emit binaryCreated(binary);
}

void TextEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Form"));
}
