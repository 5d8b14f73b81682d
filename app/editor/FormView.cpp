#include "FormView.h"
#include "PopupManager.h"

#include "AlarmForm.h"
#include "AttachmentPopup.h"
#include "BinaryPlayer.h"
#include "Config.h"
#include "FieldRowAlarmSaver.h"
#include "FormViewPrivate.h"
#include "HelpMenu.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "TaskEditorEntry.h"
#include "NativeWindow.h"
#include "StoreReload.h"
#include "TableViewItemTransparentStyle.h"
#include "TavixLog.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "TimeChooser.h"
#include "TimeZoneDialog.h"
#include "Todo.h"
#include "TodoOptions.h"
#include "ui_FormView.h"
#include "ThemeFont.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QPointer>
#include <QPainter>
#include <QScroller>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QUrl>

namespace {

const char* const TableStyleSheet =
    "QTableView {background: transparent; }"
    "QTableView::item {border-bottom: 2px dashed rgba(0, 0, 0, 64); }"
    "QTableView::item:disabled {border: none; }"
    "QTableView::item:selected {border-image: url(:/Theme/ButtonBgPressed); }";

QString buttonStyleSheet(const QString& image)
{
    return QStringLiteral("QPushButton {border-image: url(:/Theme/%1Normal);padding: 18px 2px 18px 50px; }"
                          "QPushButton:pressed {border-image: url(:/Theme/%1Pressed); }")
        .arg(image);
}

const int FormWidth = 800;
const int FormHeight = 424;

// The window that carries the editor owns it; when a closed list takes that window with
// it, the next opening makes a new editor.
QPointer<FormView> sharedEditor;

} // namespace

FormView* FormView::get()
{
    if (!sharedEditor) {
        sharedEditor = new FormView;
        return sharedEditor;
    }
    sharedEditor->ui->stackedWidget->setCurrentIndex(0);
    sharedEditor->ui->mfew->selectLineEdit(0);
    return sharedEditor;
}

Window* FormView::edit(Tavix::Todo* todo, QWidget* opener, const QList<Tavix::Binary*>& binaries)
{
    return editUnder(todo, opener ? Window::fromWidget(opener) : nullptr, binaries);
}

Window* FormView::editUnder(Tavix::Todo* todo, Window* parent, const QList<Tavix::Binary*>& binaries)
{
    FormView* editor = get();
    if (!binaries.isEmpty())
        editor->setBinaries(binaries);
    if (todo)
        editor->setTodo(todo);
    // Without a parent the editor would be a root of its own: showing it would hide every
    // other window on the way, and closing it would show none of them again.
    auto* window = new NativeWindow<FormView>(editor, parent);
    window->show();
    return window;
}

void FormView::installAsTaskEditor()
{
    TaskEditorEntry::setOpener([](Tavix::Todo* task, const QList<Tavix::Binary*>& binaries, Window* parent) {
        // The opener's place itself: a calendar mode or a popup has no content widget.
        return editUnder(task, parent, binaries);
    });
    FieldRowAlarmSaver::install();
}

FormView::FormView(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_FormView)
    , d(new Private)
{
    setObjectName(QStringLiteral("FormView"));
    // A store loaded anew frees the task this editor showed last. An open editor keeps its
    // task: the store is loaded anew only once the user has left it.
    Tavix::StoreReload::forgetOnReload(this, [this] {
        if (isVisible())
            return;
        setTodo(nullptr);
        ui->mfew->setTodo(nullptr);
        d->snapshot = EditSnapshot();
    });
    // The form sits under the strip of the Help menu, in its own plain widget, so that
    // the menu never covers the field row.
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("form"));
    ui->setupUi(form);
    form->setMinimumSize(0, 0);
    setupHelpMenu();
    d->menuBar->installEventFilter(this);
    const int strip = d->menuBar->height();
    form->setGeometry(0, strip, FormWidth, FormHeight);
    setFixedSize(FormWidth, FormHeight + strip);
    setWindowTitle(tr("Task Editor"));

    d->actionNames = Config::instance()->actionsList;
    setupTables();
    ui->separatorLabel->setPixmap(ThemeEngine::instance()->pixmap(QStringLiteral("DownSpacer")));
    ui->separatorLabel->lower();

    connect(AttachmentPopup::instance(), &AttachmentPopup::browseAttachments, this, &FormView::browseAttachments,
            Qt::DirectConnection);
    // Read from the editor as it stands: FormView::get() would take it back to its first
    // field and page.
    BinaryPlayer::setTitleSource([]() { return sharedEditor ? sharedEditor->entryText() : QString(); });
    connect(ui->stackedWidget, &QStackedWidget::currentChanged, this, &FormView::pageChanged);
    TimeChooser* chooser = ui->timeChooserWidget;
    connect(chooser, &TimeChooser::timeStringChanged, this, &FormView::timeStringChanged);
    connect(chooser, &TimeChooser::timeChanged, this, &FormView::timeChanged);
    connect(chooser, &TimeChooser::startDateEditing, this, &FormView::startDateEditing);
    connect(chooser, &TimeChooser::endDateEditing, this, &FormView::endDateEditing);
    MultiFieldEntry* entry = ui->mfew;
    connect(entry, &MultiFieldEntry::textChanged, this, &FormView::loadFieldValues);
    connect(entry, &MultiFieldEntry::newFieldAdded, this, &FormView::getAllValues);
    connect(entry, &MultiFieldEntry::nthLineEditClicked, this, &FormView::nthLineEditClicked);
    connect(entry, &MultiFieldEntry::whenLineEditSelected, this, &FormView::whenLineEditSelected);
    connect(entry, &MultiFieldEntry::repeatedlyWhenLineEditSelected, this, &FormView::repeatedlyWhenLineEditSelected);
    connect(entry, &MultiFieldEntry::unsetDateTimes, this, &FormView::unsetDateTimes);
    connect(entry, &MultiFieldEntry::removeDate, this, &FormView::removeDate);
    connect(entry, &MultiFieldEntry::dateTyped, this, &FormView::dateTyped);

    ui->saveButton->setStyleSheet(buttonStyleSheet(QStringLiteral("SaveButton")));
    ui->cancelButton->setStyleSheet(buttonStyleSheet(QStringLiteral("CancelButton")));
    // Captions in the size of the editor's lists, readable next to the entry's words.
    for (QPushButton* button : {ui->saveButton, ui->cancelButton})
        button->setFont(ThemeFont::font(20));
    // A press hands the focus back to the field being edited: a button that took the
    // focus itself would lose it again at once, and with it the click.
    ui->saveButton->setFocusPolicy(Qt::NoFocus);
    ui->cancelButton->setFocusPolicy(Qt::NoFocus);
    connect(ui->saveButton, &QPushButton::clicked, this, &FormView::saveButtonClicked);
    connect(ui->saveButton, &QPushButton::pressed, this, &FormView::buttonPressed);
    connect(ui->cancelButton, &QPushButton::clicked, this, &FormView::cancelButtonClicked);
    connect(ui->cancelButton, &QPushButton::pressed, this, &FormView::buttonPressed);

    d->overlay = new QWidget(this);
    d->overlay->setObjectName(QStringLiteral("overlay"));
    d->overlay->setGeometry(0, 0, FormWidth, 480);
    QPalette palette = d->overlay->palette();
    palette.setBrush(QPalette::Window, QColor(0, 0, 0, 0));
    d->overlay->setPalette(palette);
    d->overlay->setAutoFillBackground(false);
    d->overlay->hide();

    setupCornerButtons();
    FieldRowAlarmSaver::install();

    // A program that quits while the editor is up keeps the edit while the store lives.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            hide();
    });
}

FormView::~FormView()
{
    delete ui;
    delete d;
}

void FormView::setupHelpMenu()
{
    d->menuBar = HelpMenu::install(this);
    d->menuBar->setObjectName(QStringLiteral("helpMenuBar"));
    d->menuBar->setGeometry(0, 0, FormWidth, d->menuBar->sizeHint().height());
    setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/new_form.qml")));
    setProperty("scrollArea", QVariant::fromValue<QAbstractScrollArea*>(ui->actionsTableView));
}

void FormView::setupTables()
{
    qRegisterMetaType<QAbstractScrollArea*>("QAbstractScrollArea*");
    for (QTableView* table : {ui->actionsTableView, ui->whoTableView}) {
        table->setFont(ThemeFont::font(20));
        table->setStyle(new TableViewItemTransparentStyle);
        table->setStyleSheet(QLatin1String(TableStyleSheet));
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->setFocusPolicy(Qt::NoFocus);
    }
    QAbstractScrollArea* chooserArea = ui->timeChooserWidget->findChild<QAbstractScrollArea*>();
    for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(ui->whoTableView),
                                      static_cast<QAbstractScrollArea*>(ui->actionsTableView), chooserArea}) {
        if (!area)
            continue;
        QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
        area->viewport()->setFixedWidth(FormWidth);
    }
    auto* model = new QStandardItemModel(0, 2, ui->actionsTableView);
    ui->actionsTableView->setModel(model);
    for (int column = 0; column < 2; ++column)
        ui->actionsTableView->setColumnWidth(column, ui->actionsTableView->width() / 2);
    connect(ui->actionsTableView, &QTableView::clicked, this, &FormView::setFieldText);
    connect(ui->whoTableView, &QTableView::clicked, this, &FormView::setFieldText);
}

void FormView::setupCornerButtons()
{
    QWidget* form = ui->saveButton->parentWidget();
    ThemeEngine* theme = ThemeEngine::instance();
    d->attachmentButton = new TextureButton(form);
    d->attachmentButton->setObjectName(QStringLiteral("attachmentButton"));
    d->attachmentButton->setNormalPixmap(QPixmap(QStringLiteral(":Theme/AttachmentButtonNormal")));
    d->attachmentButton->setPressedPixmap(theme->pixmap(QStringLiteral("AttachmentButtonPressed")));
    d->attachmentButton->setContentsMargins(0, 0, 0, 0);
    d->attachmentButton->setGeometry(0, FormHeight - 75, 76, 75);
    d->attachmentButton->raise();
    connect(d->attachmentButton, &QPushButton::clicked, this, &FormView::showAttachmentPopup);

    d->menuButton = new TextureButton(form);
    d->menuButton->setObjectName(QStringLiteral("menuButton"));
    d->menuButton->setNormalPixmap(theme->pixmap(QStringLiteral("MenuButtonNormal")));
    d->menuButton->setPressedPixmap(theme->pixmap(QStringLiteral("MenuButtonPressed")));
    d->menuButton->setContentsMargins(0, 0, 0, 0);
    d->menuButton->setGeometry(FormWidth - 76, FormHeight - 75, 76, 75);
    d->menuButton->raise();
    connect(d->menuButton, &QPushButton::clicked, this, &FormView::showTodoOptions);
    // As Save and Cancel: the field being edited keeps the focus, or it would take it back
    // from a pressed corner button (the date field does, while its chooser repaints) and
    // the click would be lost.
    for (TextureButton* corner : {d->attachmentButton, d->menuButton})
        corner->setFocusPolicy(Qt::NoFocus);

    // Direct: the chosen editor opens before the options popup hides.
    TodoOptions* options = TodoOptions::instance();
    connect(options, &TodoOptions::alarmButtonClicked, this, &FormView::alarmButtonClicked, Qt::DirectConnection);
    connect(options, &TodoOptions::recurrenceButtonClicked, this, &FormView::recurrenceButtonClicked,
            Qt::DirectConnection);
    connect(options, &TodoOptions::timeZoneButtonClicked, this, &FormView::timeZoneButtonClicked, Qt::DirectConnection);
}

void FormView::setBinaries(const QList<Tavix::Binary*>& binaries)
{
    d->binariesToAdd.clear();
    for (Tavix::Binary* binary : binaries)
        d->binariesToAdd.append(binary);
}

QString FormView::entryText() const
{
    return ui->mfew->text();
}

Tavix::Todo* FormView::todo() const
{
    return d->todo;
}

MultiFieldEntry* FormView::entry() const
{
    return ui->mfew;
}

TimeChooser* FormView::timeChooser() const
{
    return ui->timeChooserWidget;
}

// ---- events ------------------------------------------------------------------

bool FormView::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        nthLineEditClicked(ui->mfew->selectedIndex());
    return QWidget::event(event);
}

void FormView::showEvent(QShowEvent* event)
{
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Window, QBrush(Config::instance()->backgroundPixmap()));
    setPalette(palette);
    for (QObject* watched : {static_cast<QObject*>(ui->timeChooserWidget), static_cast<QObject*>(ui->actionsTableView),
                             static_cast<QObject*>(ui->whoTableView), static_cast<QObject*>(d->overlay)})
        watched->installEventFilter(this);

    // The row forgets its task when it hides; an opening without a new task shows the
    // kept one again.
    if (d->todo && ui->mfew->todo() != d->todo) {
        ui->mfew->setTodo(d->todo);
        ui->mfew->selectLineEdit(0);
    }

    placeForm();

    d->actionNames = Config::instance()->actionsList;
    std::sort(d->actionNames.begin(), d->actionNames.end());
    fillActionsTable(d->actionNames);
    nthLineEditClicked(0);
    QWidget::showEvent(event);
    d->overlay->hide();
}

void FormView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(rect(), Config::instance()->backgroundPixmap());
}

void FormView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(ui->saveButton->parentWidget());
        setWindowTitle(tr("Task Editor"));
    }
}

bool FormView::popupWindowUp() const
{
    return (d->alarmForm && d->alarmForm->isVisible()) || (d->timeZoneDialog && d->timeZoneDialog->isVisible());
}

bool FormView::openedWindowUp() const
{
    return popupWindowUp() || (d->player && d->player->isVisible());
}

void FormView::placeForm()
{
    // A window frame that shows the menu in its title keeps the strip hidden: the form
    // then fills the window.
    ui->saveButton->parentWidget()->move(0, d->menuBar->isHidden() ? 0 : d->menuBar->height());
}

bool FormView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == d->menuBar) {
        if (type == QEvent::ShowToParent || type == QEvent::HideToParent)
            placeForm();
        return QWidget::eventFilter(watched, event);
    }
    const bool input = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::FocusIn
        || type == QEvent::FocusOut;
    if (!isVisible() || !isActiveWindow()) {
        if (input)
            return true;
        if (type != QEvent::Paint)
            return QWidget::eventFilter(watched, event);
    } else if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::FocusIn
               && type != QEvent::Paint) {
        return QWidget::eventFilter(watched, event);
    }

    if (watched == d->overlay) {
        if (type != QEvent::MouseButtonPress || openedWindowUp())
            return QWidget::eventFilter(watched, event);
        d->overlay->hide();
    } else if (watched == ui->timeChooserWidget) {
        if (!(type == QEvent::Paint || type == QEvent::MouseButtonRelease) || ui->timeChooserWidget->isHidden())
            return QWidget::eventFilter(watched, event);
    } else if (type != QEvent::FocusIn) {
        return QWidget::eventFilter(watched, event);
    }
    refocus();
    return QWidget::eventFilter(watched, event);
}

void FormView::refocus()
{
    // A popup up over the editor keeps the keyboard: taking the focus back would also let
    // go of a button being pressed on it, and its click would never come.
    if (PopupManager::currentPopup())
        return;
    const int index = ui->mfew->selectedIndex();
    if (ui->mfew->lineEditCount() < 1)
        return;
    LineEdit* current = ui->mfew->lineEditAt(index);
    if (!current || !current->hasFocus())
        nthLineEditClicked(index);
}
