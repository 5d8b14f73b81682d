/*
 * Shows a drawing canvas larger than its visible area, pans it with four arrow buttons and stores
 * the drawing as a picture attachment when the window is left. The arrow slots compute a clamped
 * target and hand it to panTo(), which animates the canvas inside the viewport. The tool menu is
 * built at the first polish and acts directly on the canvas. Hiding the window runs save(), which
 * creates a task if none was set and then announces the new attachment through binaryCreated().
 */
#include "Sketch.h"

#include "ui_Sketch.h"

#include "AttachmentMenu.h"
#include "Binary.h"
#include "NewAttachment.h"
#include "SketchWidget.h"
#include "StoreLocker.h"
#include "TavixResources.h"
#include "Todo.h"
#include "UiUtilities.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>

namespace {

// Side of the square canvas in pixels; it stays the same whatever the window size, which is why
// panning is needed.
const int CanvasSize = 1000;
const int ArrowMargin = 20;

} // namespace

// The buttons and the viewport are children of the Sketch, which Qt deletes with it. A null menu
// means that it has not been built yet, and a null task means that save() has to make one.
struct Sketch::Private
{
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
    QPushButton* leftButton = nullptr;
    QPushButton* rightButton = nullptr;
    Tavix::Todo* task = nullptr;
    QWidget* viewport = nullptr;
    QMenu* menu = nullptr;
};

Sketch::Sketch(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::Sketch)
    , d(new Private)
{
    Tavix::initResources();
    ui->setupUi(this);
    // The canvas pans inside a clipping area of the layout's cell; no layout moves it,
    // so it keeps its place when the window is laid out again.
    ui->gridLayout->removeWidget(ui->w_sketcharea);
    // The viewport takes over the canvas's grid cell and, as its parent, clips whatever lies
    // outside that cell.
    d->viewport = new QWidget(this);
    d->viewport->setObjectName(QStringLiteral("sketchViewport"));
    ui->gridLayout->addWidget(d->viewport, 0, 0);
    ui->w_sketcharea->setParent(d->viewport);
    ui->w_sketcharea->setFixedSize(CanvasSize, CanvasSize);
    ui->w_sketcharea->move(0, 0);

    // The three arrays run in parallel: entry i of each belongs to the same arrow, so a change of
    // order must be made in all of them.
    const char* const icons[] = {":/Theme/ArrowUp", ":/Theme/ArrowDown", ":/Theme/ArrowLeft", ":/Theme/ArrowRight"};
    void (Sketch::*moves[])() = {&Sketch::moveUp, &Sketch::moveDown, &Sketch::moveLeft, &Sketch::moveRight};
    QPushButton** buttons[] = {&d->upButton, &d->downButton, &d->leftButton, &d->rightButton};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(this);
        button->setIcon(QIcon(QPixmap(QString::fromLatin1(icons[i]))));
        button->setIconSize(QSize(68, 65));
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: transparent; border: 0px solid;}"));
        button->setFlat(true);
        button->setFixedSize(68, 65);
        connect(button, &QPushButton::clicked, this, moves[i]);
        *buttons[i] = button;
    }
    // The canvas starts at (0, 0), its top left corner in view, so there is nothing to pan to
    // upwards or to the left.
    d->upButton->setEnabled(false);
    d->leftButton->setEnabled(false);

    // The window has no final size yet, so the arrows are first placed for the screen;
    // resizeEvent() places them again for the real size.
    const QScreen* screen = QGuiApplication::primaryScreen();
    placeButtons(screen ? screen->availableGeometry().size() : size());
}

Sketch::~Sketch()
{
    delete ui;
    delete d;
}

void Sketch::setTodo(Tavix::Todo* todo)
{
    d->task = todo;
}

Tavix::Todo* Sketch::todo() const
{
    return d->task;
}

SketchWidget* Sketch::canvas() const
{
    return ui->w_sketcharea;
}

QWidget* Sketch::viewport() const
{
    return d->viewport;
}

QPushButton* Sketch::upButton() const
{
    return d->upButton;
}

QPushButton* Sketch::downButton() const
{
    return d->downButton;
}

QPushButton* Sketch::leftButton() const
{
    return d->leftButton;
}

QPushButton* Sketch::rightButton() const
{
    return d->rightButton;
}

// Centres each arrow on its edge, ArrowMargin away from it. For 800 x 480 and 68 x 65 buttons, up
// goes to (366, 20), down to (366, 395), left to (20, 208) and right to (712, 208).
void Sketch::placeButtons(const QSize& size)
{
    const int W = size.width();
    const int H = size.height();
    const int w = d->upButton->width();
    const int h = d->upButton->height();
    d->upButton->move(W / 2 - w / 2, ArrowMargin);
    d->downButton->move(W / 2 - w / 2, H - ArrowMargin - h);
    d->leftButton->move(ArrowMargin, H / 2 - h / 2);
    d->rightButton->move(W - ArrowMargin - w, H / 2 - h / 2);
    // The arrows overlap the viewport, their sibling, so they must stay on top of it to be seen
    // and clicked.
    for (QPushButton* button : {d->upButton, d->downButton, d->leftButton, d->rightButton})
        button->raise();
}

void Sketch::resizeEvent(QResizeEvent* event)
{
    placeButtons(size());
    QWidget::resizeEvent(event);
}

// Starts from where the canvas is now and keeps its size, so only the position changes. The
// animation deletes itself when it stops.
void Sketch::panTo(const QPoint& target)
{
    SketchWidget* canvas = ui->w_sketcharea;
    auto* animation = new QPropertyAnimation(canvas, "geometry", this);
    animation->setDuration(PanDurationMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(canvas->geometry());
    animation->setEndValue(QRect(target, canvas->size()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The bounds are those of the panning area in its own coordinates, so the canvas's
// far edge stops on the area's last column or row.
void Sketch::moveRight()
{
    const QRect canvas = ui->w_sketcharea->geometry();
    const int right = d->viewport->width() - 1;
    QPoint target(canvas.x() - PanStep, canvas.y());
    if (target.x() + canvas.width() - 1 < right) {
        target.setX(right - canvas.width());
        d->rightButton->setEnabled(false);
    }
    panTo(target);
    d->leftButton->setEnabled(true);
}

void Sketch::moveLeft()
{
    const QRect canvas = ui->w_sketcharea->geometry();
    QPoint target(canvas.x() + PanStep, canvas.y());
    // A positive x would leave an empty strip at the left of the viewport, so the pan ends at 0
    // and the arrow goes off.
    if (target.x() > 0) {
        target.setX(0);
        d->leftButton->setEnabled(false);
    }
    panTo(target);
    d->rightButton->setEnabled(true);
}

void Sketch::moveDown()
{
    const QRect canvas = ui->w_sketcharea->geometry();
    const int bottom = d->viewport->height() - 1;
    QPoint target(canvas.x(), canvas.y() - PanStep);
    // With a viewport 480 high, bottom is 479. A target y of -600 would put the canvas's last row
    // at 399, so y becomes 480 - 1000 = -520 and that row lands on 479.
    if (target.y() + canvas.height() - 1 < bottom) {
        target.setY(d->viewport->height() - canvas.height());
        d->downButton->setEnabled(false);
    }
    panTo(target);
    d->upButton->setEnabled(true);
}

void Sketch::moveUp()
{
    const QRect canvas = ui->w_sketcharea->geometry();
    QPoint target(canvas.x(), canvas.y() + PanStep);
    if (target.y() > 0) {
        target.setY(0);
        d->upButton->setEnabled(false);
    }
    panTo(target);
    // After a pan up there is canvas below again, so the opposite arrow comes back even if
    // moveDown() had switched it off.
    d->downButton->setEnabled(true);
}

bool Sketch::event(QEvent* event)
{
    // Polish can arrive more than once; the check on the menu keeps the entries from being added
    // twice.
    if (event->type() == QEvent::Polish && !d->menu)
        buildMenu();
    return QWidget::event(event);
}

void Sketch::buildMenu()
{
    d->menu = AttachmentMenu::install(this, QStringLiteral("sketchMenu"));
    SketchWidget* canvas = ui->w_sketcharea;
    // Rows appear in the menu in this order, which differs from the tool numbers. The texts are
    // only marked here and are translated in the loop, so both places must name the same context.
    const struct
    {
        const char* name;
        const char* text;
        void (SketchWidget::*slot)();
    } entries[] = {
        {"actionClear", QT_TRANSLATE_NOOP("TavixSketchWidget", "Clear Palette"), &SketchWidget::clearImage},
        {"actionCngColor", QT_TRANSLATE_NOOP("TavixSketchWidget", "Change Color"), &SketchWidget::changePenColor},
        {"actionPenSize", QT_TRANSLATE_NOOP("TavixSketchWidget", "Pen Size"), &SketchWidget::changePenSize},
        {"actionSetTool0", QT_TRANSLATE_NOOP("TavixSketchWidget", "Pen"), &SketchWidget::setTool0},
        {"actionSetTool3", QT_TRANSLATE_NOOP("TavixSketchWidget", "Line tool"), &SketchWidget::setTool3},
        {"actionSetTool1", QT_TRANSLATE_NOOP("TavixSketchWidget", "Rectangle tool"), &SketchWidget::setTool1},
        {"actionSetTool2", QT_TRANSLATE_NOOP("TavixSketchWidget", "Circle tool"), &SketchWidget::setTool2},
    };
    for (const auto& entry : entries) {
        QAction* action = d->menu->addAction(QCoreApplication::translate("TavixSketchWidget", entry.text));
        action->setObjectName(QString::fromLatin1(entry.name));
        connect(action, &QAction::triggered, canvas, entry.slot);
    }
}

void Sketch::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window manager hides a minimised window too; only leaving the screen saves.
    if (!event->spontaneous())
        save();
}

// An untouched canvas is no picture: leaving it attaches nothing and makes no task.
void Sketch::save()
{
    if (!ui->w_sketcharea->isDrawnOn())
        return;
    showInfoprint(tr("Saving, please wait..."));
    Tavix::Binary* binary = nullptr;
    {
        // The lock covers making the task, making the picture and joining them as one group. The
        // block ends before the signal is emitted, so this lock is no longer held when receivers
        // run.
        Tavix::StoreLocker lock;
        if (!d->task)
            d->task = NewAttachment::createTodo(QStringLiteral("Sketch at %1"));
        binary = NewAttachment::create(Tavix::Picture, tr("Sketch"), ui->w_sketcharea->pngData());
        d->task->addBinary(binary);
    }
    emit binaryCreated(binary);
}

void Sketch::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Sketch"));
}
