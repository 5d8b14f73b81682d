/*
 * Offers the ways to add an attachment to a task and follows the chosen one to its end. A click
 * slot hides the popup and hands the current task to an editor or the camera, whose new
 * attachments come back through binaryCreated(). When the text or sketch window hides, the
 * recorder reports its sync finished or the camera hides, finish() shows the note, synchronises
 * the pool to the database and refreshes the Browse count. setTodo() has to come before a click,
 * because editors get the task as it stands at that moment.
 */
#include "AttachmentPopup.h"

#include "Binary.h"
#include "MCamera.h"
#include "ButtonPanelWidget.h"
#include "NativeWindow.h"
#include "Pool.h"
#include "Recorder.h"
#include "Sketch.h"
#include "StoreLocker.h"
#include "StoreReload.h"
#include "TavixLog.h"
#include "TextEditor.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "UiUtilities.h"
#include "Window.h"
#include "ThemeFont.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

class AttachmentPopup::Private
{
public:
    // These pointers turn null by themselves once an editor is deleted, so editorShown() and the
    // closing handlers can go on testing them afterwards.
    QPointer<Sketch> sketch;
    QPointer<TextEditor> textEditor;
    QPointer<Recorder> recorder;
    Tavix::Todo* task = nullptr;
    QList<Tavix::Binary*> createdBinaries;
    // Whether the editor now finishing reported an attachment.
    bool attached = false;
    QLabel* browseLabel = nullptr;
};

AttachmentPopup* AttachmentPopup::instance()
{
    // Never deleted: a function-local static object would outlive the application.
    static AttachmentPopup* popup = new AttachmentPopup;
    return popup;
}

AttachmentPopup::AttachmentPopup(QWidget* parent) : QDialog(parent), d(new Private)
{
    setObjectName(QStringLiteral("AttachmentPopup"));
    // One setTodo(nullptr) drops both the task and the created binaries, the two places where
    // store objects are kept here.
    Tavix::StoreReload::forgetOnReload(this, [this] { setTodo(nullptr); });
    setWindowTitle(tr("Form"));
    resize(800, 480);
    ThemeEngine* theme = ThemeEngine::instance();

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* panel = new ButtonPanelWidget(this);
    panel->setObjectName(QStringLiteral("widget"));
    panel->setFixedSize(624, 249);
    panel->setBackground(theme->pixmap(QStringLiteral("PopupWindowBackground")));
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addWidget(panel, 1, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

    auto* content = new QWidget(panel);
    content->setObjectName(QStringLiteral("verticalLayoutWidget"));
    content->setGeometry(-1, 9, 631, 231);
    auto* column = new QVBoxLayout(content);
    column->setObjectName(QStringLiteral("verticalLayout"));
    const QFont font = ThemeFont::font(16);
    const QString labelStyle = QStringLiteral("QLabel { color: #111111; }");
    auto* title = new QLabel(tr("Task attachments"), content);
    title->setObjectName(QStringLiteral("label"));
    title->setMaximumHeight(80);
    title->setFont(font);
    title->setStyleSheet(labelStyle);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* outer = new QHBoxLayout;
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(8);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(row);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(outer);

    struct Entry
    {
        const char* name;
        QString text;
        const char* image;
        void (AttachmentPopup::*slot)();
    };
    // Browse has to stay first: the loop below takes the first label it makes as the one that
    // shows the count. Its slot is a signal, so a click on it is simply passed on to listeners.
    const Entry entries[] = {
        {"browse", tr("Browse (0)"), "BrowserButton", &AttachmentPopup::browseAttachments},
        {"photo", tr("Add Photo"), "TodoPhoto", &AttachmentPopup::addPhotoButtonClicked},
        {"text", tr("Add Text"), "TodoText", &AttachmentPopup::addTextButtonClicked},
        {"voice", tr("Add Voice"), "TodoVoice", &AttachmentPopup::addVoiceButtonClicked},
        {"sketch", tr("Add Sketch"), "TodoSketch", &AttachmentPopup::addSketchButtonClicked},
    };
    const QPixmap separator = theme->pixmap(QStringLiteral("PopupWindowSeparator"));
    for (const Entry& entry : entries) {
        if (row->count() > 0) {
            auto* spacer = new QLabel(content);
            // The row holds cells and separators alike, so the counts 1, 3, 5 and 7 seen here give
            // the names spacerLabel_3 to spacerLabel_6.
            spacer->setObjectName(QStringLiteral("spacerLabel_%1").arg(row->count() / 2 + 3));
            spacer->setMaximumWidth(6);
            spacer->setPixmap(separator);
            row->addWidget(spacer);
        }
        auto* cell = new QVBoxLayout;
        auto* button = new TextureButton(content);
        button->setObjectName(QLatin1String(entry.name) + QStringLiteral("Button"));
        button->setFixedSize(104, 85);
        button->setNormalPixmap(theme->pixmap(QLatin1String(entry.image)));
        button->setPressedPixmap(theme->pixmap(QLatin1String(entry.image) + QStringLiteral("Pressed")));
        connect(button, &TextureButton::clicked, this, entry.slot);
        auto* label = new QLabel(entry.text, content);
        label->setObjectName(QLatin1String(entry.name) + QStringLiteral("Label"));
        label->setFixedWidth(104);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setFont(font);
        label->setStyleSheet(labelStyle);
        cell->addWidget(button);
        cell->addWidget(label);
        row->addLayout(cell);
        if (!d->browseLabel)
            d->browseLabel = label;
    }
}

AttachmentPopup::~AttachmentPopup()
{
    delete d;
}

// Accepts null, which leaves the popup without a task and brings the count to 0 at the next
// finish().
void AttachmentPopup::setTodo(Tavix::Todo* todo)
{
    d->task = todo;
    d->createdBinaries.clear();
}

void AttachmentPopup::setAttachmentCount(int count)
{
    d->browseLabel->setText(tr("Browse (%1)").arg(count));
}

QList<Tavix::Binary*> AttachmentPopup::binaries() const
{
    return d->createdBinaries;
}

// The Add slots for text, sketch and voice refuse to start while this is true, so one of these
// editors is open at a time; the camera is not asked here.
bool AttachmentPopup::editorShown() const
{
    for (QWidget* editor : {static_cast<QWidget*>(d->sketch.data()), static_cast<QWidget*>(d->textEditor.data()),
                            static_cast<QWidget*>(d->recorder.data())})
        if (editor && editor->isVisible())
            return true;
    return false;
}

template<class Editor>
Editor* AttachmentPopup::openEditor()
{
    auto* editor = new Editor;
    // Connected before the task is handed over, so nothing the editor reports from then on is
    // missed.
    connect(editor, &Editor::binaryCreated, this, &AttachmentPopup::binaryCreated);
    editor->setTodo(d->task);
    // The editor hangs under the window that is current once the popup has gone: the task
    // editor's.
    setVisible(false);
    // Cleared for the new editor, so that an attachment from an earlier one cannot trigger its
    // note.
    d->attached = false;
    auto* window = new NativeWindow<Editor>(editor, Window::currentWindow());
    window->show();
    return editor;
}

void AttachmentPopup::addTextButtonClicked()
{
    if (editorShown())
        return;
    d->textEditor = openEditor<TextEditor>();
    TextEditor* editor = d->textEditor;
    // The comparison ignores a window that hides after another editor has taken its place.
    // deleteLater() leaves the editor alive until control is back in the event loop, as this runs
    // inside a signal of its own window.
    connect(Window::fromWidget(editor), &Window::hidden, this, [this, editor]() {
        if (d->textEditor == editor) {
            finish(tr("Text attached"));
            editor->deleteLater();
        }
    });
}

void AttachmentPopup::addSketchButtonClicked()
{
    if (editorShown())
        return;
    d->sketch = openEditor<Sketch>();
    Sketch* editor = d->sketch;
    connect(Window::fromWidget(editor), &Window::hidden, this, [this, editor]() {
        if (d->sketch == editor) {
            finish(tr("Sketch attached"));
            editor->deleteLater();
        }
    });
}

void AttachmentPopup::addVoiceButtonClicked()
{
    if (editorShown())
        return;
    d->recorder = openEditor<Recorder>();
    Recorder* editor = d->recorder;
    // Voice ends on the recorder's own signal and not on its window hiding, so the count and the
    // database are brought up to date after the sync.
    connect(editor, &Recorder::voiceSyncFinished, this, [this, editor]() {
        if (d->recorder == editor) {
            finish(tr("Voice attached"));
            editor->deleteLater();
        }
    });
}

void AttachmentPopup::addPhotoButtonClicked()
{
    MCamera* camera = MCamera::instance();
    // The camera lives as long as the process: one connection serves every photo.
    connect(camera, &MCamera::binaryCreated, this, &AttachmentPopup::binaryCreated, Qt::UniqueConnection);
    setVisible(false);
    // An open camera window belongs to another request: nothing more happens here.
    if (camera->capturePhoto(d->task) != 0)
        return;
    d->attached = false;
    // The handler needs its own connection to end it, but the handle exists only once connect()
    // has returned; the shared object is captured first and filled afterwards. Without the
    // disconnect, a second photo would run photoFinished() twice.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(camera, &MCamera::hiding, this, [this, connection]() {
        disconnect(*connection);
        photoFinished();
    });
}

void AttachmentPopup::photoFinished()
{
    finish(tr("Photo attached"));
}

void AttachmentPopup::finish(const QString& note)
{
    setVisible(false);
    // An editor that attached nothing (an empty text, a cancelled photo) announces nothing.
    if (d->attached)
        showInfoprint(note);
    d->attached = false;
    if (Tavix::Pool::exists()) {
        Tavix::StoreLocker locker;
        Tavix::Pool::instance()->synchronizeToDatabase();
    }
    // Counted from the task itself and not from the created binaries, so attachments it had before
    // are included.
    setAttachmentCount(d->task ? d->task->binaries->size() : 0);
}

void AttachmentPopup::binaryCreated(Tavix::Binary* binary)
{
    tInfo() << "New binary created. Type:" << int(binary->type) << "; Binary:" << binary;
    d->createdBinaries.append(binary);
    d->attached = true;
}

void AttachmentPopup::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
    // adjustment the right and bottom edges would fall outside: at 800 by 480 it is drawn from 0,0
    // to 799,479.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
