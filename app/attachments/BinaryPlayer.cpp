/*
 * Shows a task's attachments one page at a time, with a toolbar that slides away after a pause.
 * setTodo() makes an entry per attachment, and requestBinary() sends an entry to the loader thread
 * when its page is first reached. The loader answers through pictureDecoded() and then
 * binaryLoaded(), which run on the interface thread and build the page's widget and tool panel.
 * Pages are first reached in order, so an index means the same page in the page list, the stack
 * and the loader's answers. Hiding the player stops the loader and showing it starts it again.
 */
#include "BinaryPlayer.h"

#include "Binary.h"
#include "BinaryLoader.h"
#include "Dialogs.h"
#include "FliteTts.h"
#include "MediaModule.h"
#include "PictureDecoder.h"
#include "ProgressIndicator.h"
#include "SharedConstants.h"
#include "TavixLog.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "UiUtilities.h"

#include <QBuffer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int ToolbarHeight = 150;
// Counted in ticks of the 250 ms slide timer: 12 ticks leave the toolbar in place for 3 seconds.
const int HideTicks = 12;
const int TitleLength = 30;
const float MinimumZoom = 0.2f;
const float MaximumZoom = 2.0f;
const float ZoomStep = 0.2f;
enum ZoomMode { ZoomIn, ZoomOut, ZoomOriginal };

QString (*titleSource)() = nullptr;

// One attachment's page; built once, when its bytes have arrived.
struct Page
{
    Tavix::Binary* binary = nullptr;
    bool requested = false;
    bool loaded = false;
    QWidget* tools = nullptr;
    // Pictures: decoded by the loader, shown by the label.
    DecodedPicture picture;
    // Non-null for a picture that could be shown, null for anything else: zoom() and
    // pictureDecoded() use it to tell whether there is something to scale.
    QLabel* label = nullptr;
    QScrollArea* area = nullptr;
    float scale = 1.0f;
    float zoomTarget = 1.0f; // the factor the last zoom step asked for
    bool fitHeight = true;
    // Video and sound.
    MediaPlayback* media = nullptr;
    TextureButton* playButton = nullptr;
    bool sound = false; // a sound alone: nothing to see while it plays
};

TextureButton* toolButton(const QString& image, QWidget* parent)
{
    auto* button = new TextureButton(parent);
    ThemeEngine* theme = ThemeEngine::instance();
    button->setNormalPixmap(theme->pixmap(image));
    button->setPressedPixmap(theme->pixmap(image + QStringLiteral("Pressed")));
    return button;
}

} // namespace

class BinaryPlayer::Private
{
public:
    BinaryLoader* loader = nullptr;
    // Above 0 the toolbar is waiting to slide away; at 0 or below the timer's ticks do nothing
    // until resetSlideAnimations() refills it.
    int hideCountdown = HideTicks;
    QTimer* slideTimer = nullptr;
    QPropertyAnimation* slideAnimation = nullptr;
    QVector<Page> pages;
    int currentIndex = 0;
    FliteTts* tts = nullptr;
    Tavix::Todo* todo = nullptr;
    bool polished = false;

    QStackedWidget* stack = nullptr;
    QWidget* toolbar = nullptr;
    QHBoxLayout* toolbarLayout = nullptr;
    TextureButton* leftButton = nullptr;
    TextureButton* rightButton = nullptr;

    // The strip along the bottom edge: a player of 800 by 424 gives x 0, y 274, width 800, height
    // 150.
    QRect shownToolbarRect(const QWidget* player) const
    {
        return QRect(0, player->height() - ToolbarHeight, player->width(), ToolbarHeight);
    }
    int pageOfButton(QObject* button) const { return button ? button->property("tavixPage").toInt() : -1; }
};

BinaryPlayer::BinaryPlayer(QWidget* parent) : QWidget(parent), d(new Private)
{
    setObjectName(QStringLiteral("BinaryPlayer"));
    resize(800, 424);
    setMinimumSize(800, 424);
    installEventFilter(this);
    setWindowTitle(tr("Player"));

    d->stack = new QStackedWidget(this);
    d->stack->setObjectName(QStringLiteral("stackedWidget"));
    d->stack->setGeometry(0, 0, 800, 424);

    d->toolbar = new QWidget(this);
    d->toolbar->setObjectName(QStringLiteral("toolbarWidget"));
    d->toolbar->setAttribute(Qt::WA_StyledBackground);
    d->toolbar->setStyleSheet(QStringLiteral("#toolbarWidget { background: rgba(128, 128, 128, 50%); "
                                             "border: 1px outset black; border-radius: 10px; }"));
    auto* grid = new QGridLayout(d->toolbar);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    d->leftButton = new TextureButton(d->toolbar);
    d->leftButton->setObjectName(QStringLiteral("leftNaviButton"));
    d->rightButton = new TextureButton(d->toolbar);
    d->rightButton->setObjectName(QStringLiteral("rightNaviButton"));
    ThemeEngine* theme = ThemeEngine::instance();
    for (auto [button, name] : {std::pair(d->leftButton, QStringLiteral("LeftArrowButton")),
                                std::pair(d->rightButton, QStringLiteral("RightArrowButton"))}) {
        button->setMinimumSize(playerButtonMinimumSize);
        button->setNormalPixmap(theme->pixmap(name));
        button->setPressedPixmap(theme->pixmap(name + QStringLiteral("Pressed")));
        button->setDisabledPixmap(theme->pixmap(name + QStringLiteral("Disabled")));
        button->setEnabled(false);
    }
    d->toolbarLayout = new QHBoxLayout;
    d->toolbarLayout->setObjectName(QStringLiteral("toolbarLayout"));
    d->toolbarLayout->setSizeConstraint(QLayout::SetMaximumSize);
    grid->addWidget(d->leftButton, 0, 0, 2, 1);
    grid->addLayout(d->toolbarLayout, 0, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    grid->addWidget(d->rightButton, 0, 2, 2, 1);
    connect(d->leftButton, &TextureButton::clicked, this, &BinaryPlayer::backNaviClicked);
    connect(d->rightButton, &TextureButton::clicked, this, &BinaryPlayer::forwardNaviClicked);

    setupSlideAnimation();

    d->loader = new BinaryLoader(this);
    // run() emits its signals on the loader thread while the player lives on the interface thread,
    // so Qt queues them and the slots here may touch widgets. Their order is kept: the picture
    // arrives before its page is reported.
    connect(d->loader, &BinaryLoader::binaryLoadFinished, this, &BinaryPlayer::binaryLoaded);
    // Direct calls, made before emit returns: a stop has been asked for by the time the destructor
    // or hideEvent() goes on to wait for the thread. The loader guards its request list with its
    // own mutex.
    connect(this, &BinaryPlayer::binaryLoaderQuit, d->loader, &BinaryLoader::shutdown, Qt::DirectConnection);
    connect(this, &BinaryPlayer::loadBinaryStart, d->loader, &BinaryLoader::loadBinary, Qt::DirectConnection);
    connect(this, &BinaryPlayer::decodePictureStart, d->loader, &BinaryLoader::decodePicture, Qt::DirectConnection);
    connect(d->loader, &BinaryLoader::pictureDecoded, this, &BinaryPlayer::pictureDecoded);
    d->loader->start(QThread::InheritPriority);

    d->slideTimer = new QTimer(this);
    d->slideTimer->setInterval(250);
    connect(d->slideTimer, &QTimer::timeout, this, &BinaryPlayer::slideTimerTimeout);
    d->slideTimer->start();

    d->tts = FliteTts::instance();
}

BinaryPlayer::~BinaryPlayer()
{
    emit binaryLoaderQuit();
    // The loader may be inside a load that needs the store lock: never wait under it.
    d->loader->wait();
    clearPages();
    delete d;
}

void BinaryPlayer::setTitleSource(QString (*source)())
{
    titleSource = source;
}

int BinaryPlayer::currentIndex() const
{
    return d->currentIndex;
}

float BinaryPlayer::zoomFactor(int index) const
{
    return index >= 0 && index < d->pages.size() ? d->pages.at(index).scale : 1.0f;
}

void BinaryPlayer::setupSlideAnimation()
{
    d->toolbar->hide();
    // Start and end are left open here, because they depend on the player's size when the slide
    // begins; slideTimerTimeout() sets them.
    d->slideAnimation = new QPropertyAnimation(d->toolbar, "geometry", this);
    d->slideAnimation->setEasingCurve(QEasingCurve::OutCubic);
    d->slideAnimation->setDuration(2000);
    d->toolbar->setGeometry(d->shownToolbarRect(this));
}

// Media is stopped before its widgets go. Page widgets are deleted by hand, because removeWidget()
// takes a page out of the stack without deleting it. A page's playback object goes after its
// widget and tool panel, and takes its buffer along as a child.
void BinaryPlayer::clearPages()
{
    stopMedia();
    // A second task starts from nothing: no page, panel or media object of the first stays.
    while (QWidget* page = d->stack->widget(0)) {
        d->stack->removeWidget(page);
        delete page;
    }
    for (Page& page : d->pages) {
        delete page.tools;
        delete page.media;
    }
    d->pages.clear();
    d->currentIndex = 0;
    d->leftButton->setEnabled(false);
    d->rightButton->setEnabled(false);
}

void BinaryPlayer::setTodo(Tavix::Todo* todo)
{
    clearPages();
    d->todo = nullptr;
    if (!todo) {
        Dialogs::critical(this, tr("Tavix"), tr("Cannot load task."));
        tError() << "Cannot load todo";
        return;
    }
    if (todo->binaries->isEmpty())
        return;
    for (Tavix::Binary* binary : qAsConst(*todo->binaries)) {
        Page page;
        page.binary = binary;
        d->pages.append(page);
    }
    d->todo = todo;
    updateTitle();
    if (d->polished)
        requestBinary(d->pages.first().binary);
}

void BinaryPlayer::updateTitle()
{
    QString text = titleSource ? titleSource() : QString();
    // A title of 31 characters keeps its first 29 and gets the dots; one of exactly 30 is left
    // whole.
    if (text.size() > TitleLength)
        text = text.left(TitleLength - 1) + QStringLiteral(" ...");
    if (text.trimmed().isEmpty() || (d->todo && d->todo->note.contains(QLatin1String("%NEW TASK%"))))
        text = tr("Tavix Player");
    setWindowTitle(text);
}

// Takes the first entry for this attachment that has not been requested, and does nothing when
// there is none, so asking again while a load is under way starts no second one.
void BinaryPlayer::requestBinary(Tavix::Binary* binary)
{
    for (int index = 0; index < d->pages.size(); ++index) {
        Page& page = d->pages[index];
        if (page.binary != binary || page.requested)
            continue;
        page.requested = true;
        Tavix::Platform::setProgressIndicator(window(), true);
        // Set before the request is queued, since the loader may take the request at once and fits
        // the picture into the box it finds then.
        d->loader->setPictureBox(size());
        emit loadBinaryStart(binary, index);
        return;
    }
}

// Turns a loaded entry into a page. An index outside the list or a page already built is ignored,
// such as a report that arrives once clearPages() has emptied the list.
void BinaryPlayer::binaryLoaded(int index)
{
    if (index < 0 || index >= d->pages.size() || d->pages.at(index).loaded)
        return;
    // Pages are requested in order, so the stack holds exactly the pages before this one.
    QWidget* tools = new QWidget;
    // toolRow() finds the button row again at cell 0,0 of this grid, so the two have to change
    // together.
    auto* toolGrid = new QGridLayout(tools);
    toolGrid->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    toolGrid->addLayout(row, 0, 0);
    d->pages[index].tools = tools;
    QWidget* pageWidget = addPage(index);
    d->pages[index].loaded = true;
    d->stack->insertWidget(index, pageWidget);
    tools->hide();
    // A page that arrives late (the user went back meanwhile) waits until it is reached.
    if (index == d->currentIndex) {
        d->stack->setCurrentIndex(index);
        showToolPanel(index);
        if (d->currentIndex < d->pages.size() - 1)
            d->rightButton->setEnabled(true);
    }
    bool waiting = false;
    for (const Page& page : qAsConst(d->pages))
        waiting = waiting || (page.requested && !page.loaded);
    if (!waiting)
        Tavix::Platform::setProgressIndicator(window(), false);
}

// Every branch returns a widget, falling back to the placeholder for an unknown type. The caller
// needs that: a page left out would shift the stack's indexes against the page list.
QWidget* BinaryPlayer::addPage(int index)
{
    QWidget* tools = d->pages.at(index).tools;
    switch (d->pages.at(index).binary->type) {
    case Tavix::Picture:
        return addPicturePage(index, tools);
    case Tavix::Text:
        return addTextPage(index, tools);
    case Tavix::Video:
        return addMediaPage(index, tools, true);
    case Tavix::Sound:
    case Tavix::VoiceRecording:
        return addMediaPage(index, tools, false);
    default:
        tWarning() << "Got an UNKNOWN type. Doing nothing.";
        return addPlaceholderPage(index, tools);
    }
}

// Meant for panels built by binaryLoaded(), as the casts take its grid and row for granted.
static QHBoxLayout* toolRow(QWidget* tools)
{
    auto* row = static_cast<QHBoxLayout*>(static_cast<QGridLayout*>(tools->layout())->itemAtPosition(0, 0)->layout());
    return row;
}

static void addCentred(QHBoxLayout* row, const QList<QWidget*>& buttons)
{
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
    for (QWidget* button : buttons)
        row->addWidget(button);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

// Returns the placeholder when the picture was too large or could not be decoded; label and area
// then stay null, so the page has no zoom.
QWidget* BinaryPlayer::addPicturePage(int index, QWidget* tools)
{
    Page& page = d->pages[index];
    // Decoded by the loader before the page was reported; the pixmap is made here.
    const DecodedPicture picture = page.picture;
    // The local copy shares the image data, so clearing the entry lets the decoded image go when
    // this method returns instead of keeping it beside the pixmap for the life of the page.
    page.picture.image = QImage();
    if (picture.outcome == DecodedPicture::TooLarge) {
        tWarning() << "The picture of attachment" << page.binary->binary_id << "is too large to show:" << picture.full;
        return addPlaceholderPage(index, tools);
    }
    const QPixmap scaled = QPixmap::fromImage(picture.image);
    if (picture.outcome != DecodedPicture::Shown || scaled.isNull()) {
        tWarning() << "The picture of attachment" << page.binary->binary_id << "cannot be decoded";
        return addPlaceholderPage(index, tools);
    }
    page.fitHeight = picture.fitHeight;
    page.scale = picture.scale;
    // Zooming starts from the fitted size: a picture fitted at 0.5 goes to 0.7 at the first step
    // in.
    page.zoomTarget = picture.scale;

    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("pictureViewerWidget"));
    page.label = new QLabel;
    page.label->setAutoFillBackground(true);
    page.label->setPixmap(scaled);
    page.label->setFixedSize(scaled.size());
    page.area = new QScrollArea;
    page.area->setObjectName(QStringLiteral("PictureViewerScrollArea"));
    page.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.area->setFrameShape(QFrame::NoFrame);
    page.area->setWidget(page.label);
    page.area->setFixedSize(scaled.size());
    page.area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    page.area->setStyleSheet(transparentStyleSheet);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page.area, 0, Qt::AlignHCenter);

    QList<QWidget*> buttons;
    const std::pair<QString, void (BinaryPlayer::*)()> zooms[] = {
        {QStringLiteral("PlayerZoomInButton"), &BinaryPlayer::zoomInButtonClicked},
        {QStringLiteral("PlayerZoomOutButton"), &BinaryPlayer::zoomOutButtonClicked},
        {QStringLiteral("PlayerZoomFullButton"), &BinaryPlayer::zoomOrigButtonClicked}};
    for (const auto& [image, slot] : zooms) {
        TextureButton* button = toolButton(image, tools);
        button->setObjectName(image);
        button->setMinimumSize(playerButtonMinimumSize);
        button->setProperty("tavixPage", index);
        connect(button, &TextureButton::clicked, this, slot);
        buttons.append(button);
    }
    addCentred(toolRow(tools), buttons);
    return widget;
}

QWidget* BinaryPlayer::addTextPage(int index, QWidget* tools)
{
    const Page& page = d->pages.at(index);
    auto* browser = new QTextBrowser;
    browser->setReadOnly(true);
    const QString text = page.binary->data ? QString::fromUtf8(*page.binary->data) : QString();
    // The text editor stores HTML; an imported text file stays plain.
    if (Qt::mightBeRichText(text))
        browser->setHtml(text);
    else
        browser->setPlainText(text);
    // The browser and its viewport receive the mouse and focus events meant for them, not the
    // player, so both are watched to bring the toolbar back.
    browser->installEventFilter(this);
    browser->viewport()->installEventFilter(this);
    // The theme's text on the theme's ground, as the text editor wrote it.
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("textViewerWidget"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(browser);
    addCentred(toolRow(tools), {});
    return widget;
}

// Builds the page around one playback object, which the entry holds until clearPages() deletes it.
// If none can be made, the entry's media stays null and stopMedia() passes it over.
QWidget* BinaryPlayer::addMediaPage(int index, QWidget* tools, bool video)
{
    Page& page = d->pages[index];
    page.media = MediaModule::createPlayback(video ? MediaPlayback::Video : MediaPlayback::Music, this);
    if (!page.media)
        return addPlaceholderPage(index, tools);
    // The page plays its own (shared) copy of the bytes: nothing done to the attachment's
    // array later reaches a running buffer.
    auto* buffer = new QBuffer(page.media);
    // The data has to be set before the buffer is opened, since an open QBuffer refuses it. The
    // buffer is a child of the playback and goes with it.
    buffer->setData(page.binary->data ? *page.binary->data : QByteArray());
    buffer->open(QIODevice::ReadOnly);
    page.media->setSource(buffer);

    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    if (video) {
        widget->setObjectName(QStringLiteral("videoPlayerWidget"));
        layout->addWidget(page.media->createVideoView(widget));
    } else {
        widget->setObjectName(QStringLiteral("musicPlayerWidget"));
        auto* equalizer = new QLabel(widget);
        equalizer->setPixmap(ThemeEngine::instance()->pixmap(QStringLiteral("EqualizerBg")));
        equalizer->setScaledContents(true);
        layout->addWidget(equalizer);
    }

    page.playButton = toolButton(QStringLiteral("PlayerPlayButton"), tools);
    page.playButton->setObjectName(QStringLiteral("PlayerPlayButton"));
    TextureButton* stop = toolButton(QStringLiteral("PlayerStopButton"), tools);
    stop->setObjectName(QStringLiteral("PlayerStopButton"));
    for (TextureButton* button : {page.playButton, stop})
        button->setFixedSize(playerButtonMinimumSize);
    page.sound = !video;
    MediaPlayback* media = page.media;
    // The playback object is the receiver of the click, which lets mediaObjectStateChanged()
    // remove this connection by naming that receiver when play becomes pause.
    connect(page.playButton, &TextureButton::clicked, media, [this, media] { playMedia(media); });
    connect(stop, &TextureButton::clicked, media, &MediaPlayback::stop);
    // After a natural end the next play starts over.
    connect(media, &MediaPlayback::finished, media, &MediaPlayback::stop);
    connect(media, &MediaPlayback::stateChanged, this, &BinaryPlayer::mediaObjectStateChanged);
    addCentred(toolRow(tools), {page.playButton, stop});
    return widget;
}

QWidget* BinaryPlayer::addPlaceholderPage(int index, QWidget* tools)
{
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("placeholderWidget"));
    auto* layout = new QVBoxLayout(widget);
    auto* label = new QLabel(tr("This attachment cannot be shown.") + QStringLiteral("\n")
                                 + d->pages.at(index).binary->note,
                             widget);
    label->setObjectName(QStringLiteral("placeholderLabel"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    QFont font = label->font();
    font.setPointSize(20);
    label->setFont(font);
    layout->setContentsMargins(40, 80, 40, 0);
    layout->addWidget(label);
    layout->addStretch();
    addCentred(toolRow(tools), {});
    return widget;
}

void BinaryPlayer::zoomInButtonClicked()
{
    zoom(sender(), ZoomIn);
}

void BinaryPlayer::zoomOutButtonClicked()
{
    zoom(sender(), ZoomOut);
}

void BinaryPlayer::zoomOrigButtonClicked()
{
    zoom(sender(), ZoomOriginal);
}

void BinaryPlayer::zoom(QObject* button, int mode)
{
    const int index = d->pageOfButton(button);
    if (index < 0 || index >= d->pages.size() || !d->pages.at(index).label)
        return;
    Page& page = d->pages[index];
    // Steps tapped before the last one showed go on from where it will stand.
    float factor = page.zoomTarget;
    // Steps are held within 0.2 and 2.0: from 1.9 a step in gives 2.1 and is cut to 2.0, from 0.3
    // a step out gives 0.1 and is raised to 0.2. The original size is factor 1.0.
    if (mode == ZoomIn)
        factor = qMin(factor < MaximumZoom ? factor + ZoomStep : factor, MaximumZoom);
    else if (mode == ZoomOut)
        factor = qMax(factor > MinimumZoom ? factor - ZoomStep : factor, MinimumZoom);
    else
        factor = 1.0f;
    // Decoded again from the stored bytes on the loader thread; shown when it arrives.
    page.zoomTarget = factor;
    // fitHeight stays as the first fit chose it, so the factor keeps referring to the same side of
    // the picture.
    emit decodePictureStart(page.binary, index, factor, page.fitHeight);
}

// Serves two cases told apart by the loaded flag: the first picture of a page, kept until
// binaryLoaded() builds it, and the result of a zoom step, put straight into the label.
void BinaryPlayer::pictureDecoded(int index, const DecodedPicture& picture)
{
    if (index < 0 || index >= d->pages.size())
        return;
    Page& page = d->pages[index];
    if (!page.loaded) {
        page.picture = picture; // the page is built when its load is reported
        return;
    }
    // A zoom step: a size too large to decode leaves the picture as it is.
    if (!page.label)
        return;
    if (picture.outcome != DecodedPicture::Shown) {
        // Back to what is shown, so that the next step does not start from the size that failed.
        page.zoomTarget = page.scale;
        return;
    }
    const QPixmap scaled = QPixmap::fromImage(picture.image);
    page.area->setFixedSize(size());
    // A picture 300 wide gets an area 300 wide, which the layout centres; one 1200 wide in a
    // player of 800 gets 800, and the label keeps its full size inside.
    page.area->setFixedWidth(qMin(scaled.width(), width()));
    page.label->setPixmap(scaled);
    page.label->setFixedSize(scaled.size());
    page.scale = picture.scale;
    resetSlideAnimations();
}

void BinaryPlayer::mediaObjectStateChanged(MediaPlayback::State state)
{
    auto* media = qobject_cast<MediaPlayback*>(sender());
    TextureButton* button = nullptr;
    for (const Page& page : qAsConst(d->pages))
        if (page.media == media)
            button = page.playButton;
    if (!button || state > MediaPlayback::ErrorState)
        return;
    ThemeEngine* theme = ThemeEngine::instance();
    // Without this the old action would stay connected and one click would both play and pause.
    // Naming the playback as receiver leaves other connections of the button alone.
    disconnect(button, &TextureButton::clicked, media, nullptr);
    if (state == MediaPlayback::PlayingState) {
        button->setNormalPixmap(theme->pixmap(QStringLiteral("PauseButtonNormal")));
        button->setPressedPixmap(theme->pixmap(QStringLiteral("PauseButtonPressed")));
        connect(button, &TextureButton::clicked, media, &MediaPlayback::pause);
    } else {
        button->setNormalPixmap(theme->pixmap(QStringLiteral("PlayerPlayButton")));
        button->setPressedPixmap(theme->pixmap(QStringLiteral("PlayerPlayButtonPressed")));
        connect(button, &TextureButton::clicked, media, [this, media] { playMedia(media); });
    }
    resetSlideAnimations();
}

// A sound without a sound output to play to is told instead of played into silence; a
// video plays without its sound.
void BinaryPlayer::playMedia(MediaPlayback* media)
{
    // Looks up the page to learn whether it is a sound; only then is the output asked. A returned
    // text stops the playback before it starts, an empty one lets it through.
    for (const Page& page : qAsConst(d->pages)) {
        const QString silent = page.media == media && page.sound ? media->outputProblem() : QString();
        if (!silent.isEmpty()) {
            tWarning() << "The sound is not played:" << silent;
            showInfoprint(tr("Cannot play the sound: %1.").arg(silent));
            return;
        }
    }
    media->play();
}

void BinaryPlayer::showToolPanel(int index)
{
    QWidget* tools = d->pages.value(index).tools;
    if (!tools)
        return;
    d->toolbarLayout->addWidget(tools);
    tools->show();
}

void BinaryPlayer::hideToolPanel(int index)
{
    QWidget* tools = d->pages.value(index).tools;
    if (!tools)
        return;
    // Taking the panel out of the layout leaves it a child of the toolbar, so it has to be hidden
    // as well or it would still be drawn. It is kept for the next visit.
    d->toolbarLayout->removeWidget(tools);
    tools->hide();
}

void BinaryPlayer::stopMedia()
{
    for (const Page& page : qAsConst(d->pages))
        if (page.media)
            page.media->stop();
}

// Moves the index at once, even when the page is still to be loaded: the old page then stays in
// view, the right arrow is off, and binaryLoaded() completes the step.
void BinaryPlayer::forwardNaviClicked()
{
    resetSlideAnimations();
    const int count = d->pages.size();
    if (count >= 2 && d->currentIndex < count - 1) {
        d->leftButton->setEnabled(true);
        hideToolPanel(d->currentIndex);
        ++d->currentIndex;
        stopMedia();
        if (d->pages.at(d->currentIndex).loaded) {
            d->stack->setCurrentIndex(d->currentIndex);
            showToolPanel(d->currentIndex);
        } else {
            d->rightButton->setEnabled(false);
            requestBinary(d->pages.at(d->currentIndex).binary);
            // Pages come in order: a page skipped past while loading still gets its turn.
            return;
        }
    }
    if (d->currentIndex >= count - 1)
        d->rightButton->setEnabled(false);
}

// The way back never requests a page, because a lower index has been visited and requested before.
void BinaryPlayer::backNaviClicked()
{
    resetSlideAnimations();
    const int count = d->pages.size();
    if (count >= 2 && d->currentIndex > 0) {
        d->rightButton->setEnabled(true);
        hideToolPanel(d->currentIndex);
        --d->currentIndex;
        if (d->pages.at(d->currentIndex).loaded) {
            d->stack->setCurrentIndex(d->currentIndex);
            showToolPanel(d->currentIndex);
        }
        stopMedia();
    }
    if (d->currentIndex == 0)
        d->leftButton->setEnabled(false);
}

// The slide is stopped first, or its next frame would move the toolbar away again. Then 12 fresh
// ticks are counted.
void BinaryPlayer::resetSlideAnimations()
{
    d->slideAnimation->stop();
    d->toolbar->setGeometry(d->shownToolbarRect(this));
    d->hideCountdown = HideTicks;
}

void BinaryPlayer::slideTimerTimeout()
{
    if (d->hideCountdown <= 0)
        return;
    // The twelfth quiet tick starts the slide: at a height of 424 the top edge goes from 274 to
    // 424, just out of view, in 2 seconds. KeepWhenStopped because the animation object is used
    // again.
    if (--d->hideCountdown == 0) {
        const QRect shown = d->shownToolbarRect(this);
        d->slideAnimation->setStartValue(shown);
        d->slideAnimation->setEndValue(shown.translated(0, ToolbarHeight));
        d->slideAnimation->start(QAbstractAnimation::KeepWhenStopped);
        d->hideCountdown = -1;
    }
}

bool BinaryPlayer::event(QEvent* event)
{
    // The first Polish event comes when the player is about to be shown; it loads the first page
    // of a task set before that and shows the toolbar hidden by setupSlideAnimation().
    if (event->type() == QEvent::Polish && !d->polished) {
        d->polished = true;
        if (!d->pages.isEmpty())
            requestBinary(d->pages.first().binary);
        d->toolbar->show();
    }
    if (event->type() == QEvent::Resize) {
        // The stack is placed by hand and belongs to no layout, so it has to follow the size here;
        // the reset does the same for the toolbar.
        d->stack->setGeometry(rect());
        resetSlideAnimations();
    }
    return QWidget::event(event);
}

// Watches without consuming: nothing here stops an event, so the text page still gets its mouse
// input.
bool BinaryPlayer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::FocusIn:
        resetSlideAnimations();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BinaryPlayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void BinaryPlayer::showEvent(QShowEvent* event)
{
    if (d->todo) {
        updateTitle();
        // Takes up attachments added to the end of the task's list while the player was hidden:
        // with 2 pages and 4 attachments, indexes 2 and 3 are appended. They load when reached.
        for (int index = d->pages.size(); index < d->todo->binaries->size(); ++index) {
            Page page;
            page.binary = d->todo->binaries->at(index);
            d->pages.append(page);
            if (d->pages.at(d->currentIndex).loaded)
                d->rightButton->setEnabled(true);
        }
    }
    // Does nothing when the thread is still running; after a hide it takes up the requests left in
    // the queue.
    d->loader->start(QThread::InheritPriority);
    QWidget::showEvent(event);
}

void BinaryPlayer::hideEvent(QHideEvent* event)
{
    stopMedia();
    d->tts->stop();
    // The wait blocks the interface thread until the loader has ended its current load, so
    // hidding() is emitted with media and loader both at rest. A picture load cut short goes back
    // to the queue.
    emit binaryLoaderQuit();
    d->loader->wait();
    QWidget::hideEvent(event);
    emit hidding();
}

void BinaryPlayer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateTitle();
}
