/*
 * Offers five ways to start a new task and leads each one to the task editor. A click hides the
 * chooser, then either opens the form directly or takes an attachment road: a task is made, the
 * editor registered for that kind runs in its own window, and once that window has hidden,
 * finishRoad() passes the task on to the form if it holds an attachment and deletes it if not. The
 * roads change tasks under a StoreLocker. The remembered task and binaries are raw pointers into
 * the store, so a reload clears them.
 */
#include "PopupWindow.h"

#include "ui_PopupWindow.h"

#include "Binary.h"
#include "Clock.h"
#include "Dialogs.h"
#include "EventWatcher.h"
#include "NativeWindow.h"
#include "NewTaskDates.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "StoreReload.h"
#include "TaskEditorEntry.h"
#include "TavixLog.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "ThemeFont.h"

#include <QMap>
#include <QPointer>

namespace {

const int CaptionPointSize = 16;
const char* const CaptionStyleSheet = "QLabel { color: #111111; }";
const char* const NewTaskNote = "%NEW TASK%";

// One table for the whole program, built on first use, so editors can be registered before the
// chooser itself exists.
QMap<int, PopupWindow::AttachmentEditor>& attachmentEditors()
{
    static QMap<int, PopupWindow::AttachmentEditor> editors;
    return editors;
}

// The screen each road opens, named in the note while its editor is not plugged in.
QString editorScreenName(PopupWindow::Attachment kind)
{
    switch (kind) {
    case PopupWindow::Photo: return QStringLiteral("MCamera");
    case PopupWindow::Text: return QStringLiteral("TextEditor");
    case PopupWindow::Voice: return QStringLiteral("Recorder");
    case PopupWindow::Sketch: return QStringLiteral("Sketch");
    }
    return QString();
}

} // namespace

struct PopupWindowPrivate {
    // Not owned. It is set when an attachment road has made its task and is cleared by
    // finishRoad() or a store reload.
    Tavix::Todo* pendingTodo = nullptr;
    QDateTime slotTime;
    QList<Tavix::Binary*> createdBinaries;
    bool slotMode = false;
    bool forToday = false;
    // The attachment editor of the road in progress, released when the road ends.
    QPointer<QWidget> editor;
};

void PopupWindow::setAttachmentEditor(Attachment kind, const AttachmentEditor& editor)
{
    // A second registration for the same kind replaces the first; a road looks its editor up anew
    // each time it starts.
    attachmentEditors()[kind] = editor;
}

PopupWindow* PopupWindow::instance()
{
    // Built on the first call, so the application object must exist by then. The widget has no
    // parent and is held by a plain pointer, so static destruction at exit does not delete it.
    static PopupWindow* chooser = new PopupWindow(nullptr);
    return chooser;
}

PopupWindow::PopupWindow(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::PopupWindow)
    , d(new PopupWindowPrivate)
{
    setObjectName(QStringLiteral("PopupWindow"));
    ui->setupUi(this);
    // A store loaded anew takes its tasks and binaries with it; without this the pointers kept
    // here would dangle.
    Tavix::StoreReload::forgetOnReload(this, [this] {
        d->pendingTodo = nullptr;
        d->createdBinaries.clear();
    });

    ThemeEngine* theme = ThemeEngine::instance();
    const QList<QPair<TextureButton*, QString>> buttons = {
        {ui->todoButton, QStringLiteral("TodoTodo")},   {ui->photoButton, QStringLiteral("TodoPhoto")},
        {ui->textButton, QStringLiteral("TodoText")},   {ui->voiceButton, QStringLiteral("TodoVoice")},
        {ui->sketchButton, QStringLiteral("TodoSketch")}};
    for (const auto& button : buttons) {
        button.first->setNormalPixmap(theme->pixmap(button.second));
        button.first->setPressedPixmap(theme->pixmap(button.second + QStringLiteral("Pressed")));
        connect(button.first, &QAbstractButton::clicked, this, &PopupWindow::buttonClicked);
    }
    ui->widget->setBackground(theme->pixmap(QStringLiteral("PopupWindowBackground")));
    for (QLabel* separator : {ui->spacerLabel1, ui->spacerLabel2, ui->spacerLabel3, ui->spacerLabel4})
        separator->setPixmap(theme->pixmap(QStringLiteral("PopupWindowSeparator")));
    const QFont font = ThemeFont::font(CaptionPointSize);
    for (QLabel* label : {ui->todoLabel, ui->photoLabel, ui->textLabel, ui->voiceLabel, ui->sketchLabel, ui->label}) {
        label->setFont(font);
        label->setStyleSheet(QString::fromLatin1(CaptionStyleSheet));
    }

    d->slotTime = Tavix::Clock::currentDateTime();
}

PopupWindow::~PopupWindow()
{
    delete ui;
    delete d;
}

// --- Mode ---------------------------------------------------------------------------

void PopupWindow::setForToday(bool today)
{
    d->forToday = today;
    d->slotMode = false;
    retranslateHeader();
}

void PopupWindow::setSlotTime(const QDateTime& time)
{
    d->slotMode = true;
    d->slotTime = time;
    retranslateHeader();
}

void PopupWindow::retranslateHeader()
{
    if (d->slotMode)
        ui->label->setText(tr("New task at: %1").arg(Tavix::Pool::localizedDateTime(d->slotTime)));
    else if (d->forToday)
        ui->label->setText(tr("New task for today:"));
    else
        ui->label->setText(tr("New task:"));
}

void PopupWindow::initNewTodo(Tavix::Todo* task)
{
    if (!task)
        return;
    NewTaskDates::Mode mode = NewTaskDates::NoDate;
    if (d->forToday)
        mode = NewTaskDates::Today;
    else if (d->slotMode)
        mode = NewTaskDates::Slot;
    NewTaskDates::apply(task, mode, Tavix::Clock::currentDateTime(), d->slotTime);
}

Tavix::Todo* PopupWindow::pendingTodo() const
{
    return d->pendingTodo;
}

QList<Tavix::Binary*> PopupWindow::createdBinaries() const
{
    return d->createdBinaries;
}

void PopupWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // This puts the form's own texts back, so the header for the current mode has to be
        // written after it.
        ui->retranslateUi(this);
        retranslateHeader();
    }
}

// --- Roads --------------------------------------------------------------------------

void PopupWindow::buttonClicked()
{
    // Null when the slot is called directly instead of through a signal; no road can be chosen
    // then.
    QObject* source = sender();
    if (!source)
        return;
    // All five buttons share this slot, so their object names in the form choose the road. A
    // button renamed there would hide the chooser and open nothing.
    const QString name = source->objectName();
    setVisible(false);
    if (name == QLatin1String("todoButton"))
        openForm();
    else if (name == QLatin1String("photoButton"))
        openCamera();
    else if (name == QLatin1String("textButton"))
        openTextEditor();
    else if (name == QLatin1String("voiceButton"))
        openRecorder();
    else if (name == QLatin1String("sketchButton"))
        openSketch();
}

Tavix::Todo* PopupWindow::makeTodo()
{
    Tavix::Todo* task = nullptr;
    if (Tavix::Pool::exists()) {
        // Creation and dating share one lock, so the task has its dates before the lock is
        // released. The scope ends before the error dialog below.
        Tavix::StoreLocker locker;
        task = Tavix::Pool::instance()->newTodo();
        if (task)
            initNewTodo(task);
    }
    if (!task) {
        tError() << "Cannot create new todo!";
        Dialogs::information(this, tr("Unknown error"), tr("Cannot create new todo!"));
        setVisible(false);
    }
    return task;
}

void PopupWindow::openForm()
{
    // Otherwise the form would be handed the attachments of an earlier road.
    d->createdBinaries.clear();
    if (!TaskEditorEntry::available()) {
        setVisible(false);
        // A task nobody can fill in is not made.
        TaskEditorEntry::open(nullptr, {}, nullptr);
        return;
    }
    Tavix::Todo* task = makeTodo();
    if (!task)
        return;
    setVisible(false);
    // Goes straight to the form and not through finishRoad(), whose attachment check would delete
    // this still empty task.
    createFormView(task);
}

void PopupWindow::openCamera()
{
    openAttachmentRoad(Photo);
}

void PopupWindow::openTextEditor()
{
    openAttachmentRoad(Text);
}

void PopupWindow::openRecorder()
{
    openAttachmentRoad(Voice);
}

void PopupWindow::openSketch()
{
    openAttachmentRoad(Sketch);
}

void PopupWindow::openAttachmentRoad(Attachment kind)
{
    d->createdBinaries.clear();
    // For a kind without an editor, value() returns an empty entry and, unlike operator[], adds
    // nothing to the table.
    const AttachmentEditor entry = attachmentEditors().value(kind);
    if (!entry) {
        setVisible(false);
        tError() << "No attachment editor is installed:" << qPrintable(editorScreenName(kind));
        return;
    }
    // Dropped before the new task is made, so that if makeTodo() fails, createFormView() and
    // cameraSyncronizeFinished() find no earlier task to finish.
    d->pendingTodo = nullptr;
    Tavix::Todo* task = makeTodo();
    if (!task)
        return;
    d->pendingTodo = task;
    // Indexed by the Attachment value, so the order here must match the enum. The texts are only
    // marked for translation; tr() below looks them up in the language current at that moment.
    static const char* const captions[] = {QT_TR_NOOP("Photo"), QT_TR_NOOP("Text"), QT_TR_NOOP("Voice"),
                                           QT_TR_NOOP("Sketch")};
    {
        Tavix::StoreLocker locker;
        // This caption lasts only while the attachment is being made: createFormView() overwrites
        // the note with NewTaskNote.
        task->note = tr(captions[kind]);
        task->modified();
    }

    QWidget* editor = entry(task, this);
    setVisible(false);
    // Without an editor widget there is no window whose hiding could end the road. The task stays
    // pending, and createFormView() or cameraSyncronizeFinished() can still finish it.
    if (!editor)
        return;
    EventWatcher::blockInputEvents();
    d->editor = editor;
    auto* window = new NativeWindow<QWidget>(editor, Window::currentWindow());
    // The road ends once the hide is fully processed, so an attachment that the editor
    // adds while it hides is on the task by then; a store loaded anew meanwhile took the
    // task with it.
    connect(
        window, &Window::hidden, this,
        [this, kept = QPointer<Tavix::Todo>(task), editor]() {
            // The call is queued, so a newer road may have stored its own editor by now; that one
            // must not be forgotten.
            if (d->editor == editor)
                d->editor = nullptr;
            editor->deleteLater();
            finishRoad(kept, true);
        },
        Qt::QueuedConnection);
    window->show();
}

void PopupWindow::binaryCreated(Tavix::Binary* binary)
{
    if (!binary)
        return;
    tInfo() << "New binary created. Type:" << int(binary->type) << "; Binary:" << binary;
    // The list only carries new binaries to the form. Whether a road produced an attachment is
    // judged in finishRoad() by the task's own binaries.
    d->createdBinaries.append(binary);
}

void PopupWindow::createFormView()
{
    finishRoad(d->pendingTodo, true);
}

void PopupWindow::cameraSyncronizeFinished()
{
    // Passing false keeps a discard quiet: a pending task without attachments is deleted and
    // updateMainWindow() is not emitted.
    finishRoad(d->pendingTodo, false);
}

void PopupWindow::finishRoad(Tavix::Todo* task, bool announceDiscard)
{
    if (!task)
        return;
    bool hasAttachment = false;
    {
        Tavix::StoreLocker locker;
        // A task already marked deleted counts as having no attachment, so it is neither opened in
        // the form nor deleted a second time.
        hasAttachment = !task->is_deleted && !task->binaries->isEmpty();
        if (!hasAttachment && !task->is_deleted && Tavix::Pool::exists())
            Tavix::Pool::instance()->deleteTodo(task);
    }
    // A different pending task belongs to another road and is left alone.
    if (task == d->pendingTodo)
        d->pendingTodo = nullptr;
    if (!hasAttachment) {
        if (announceDiscard)
            emit updateMainWindow();
        return;
    }
    createFormView(task);
}

void PopupWindow::createFormView(Tavix::Todo* task)
{
    {
        Tavix::StoreLocker locker;
        task->note = QString::fromLatin1(NewTaskNote);
        task->modified();
    }
    setVisible(false);
    if (!TaskEditorEntry::available()) {
        // The task and its attachments stay for the editor to come.
        TaskEditorEntry::open(task, d->createdBinaries, nullptr);
        emit updateMainWindow();
        return;
    }
    EventWatcher::blockInputEvents();
    Window* window = TaskEditorEntry::open(task, d->createdBinaries, Window::currentWindow());
    // If open() returns the same window again, the unique connection keeps one hide from emitting
    // updateMainWindow() twice.
    if (window)
        connect(window, &Window::hidden, this, &PopupWindow::updateMainWindow, Qt::UniqueConnection);
}
