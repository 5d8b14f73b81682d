#include "AlarmWidget.h"

#include "Alarm.h"
#include "AlarmAnswer.h"
#include "AlarmSound.h"
#include "AlarmTitle.h"
#include "MceRequests.h"
#include "ServiceSettings.h"
#include "TavixLog.h"
#include "TextureButton.h"
#include "ThemeFont.h"
#include "Todo.h"
#include "ui_AlarmWidget.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QTimer>

namespace {

// A picture read without the shared pixmap cache: a cached one keeps the cache's clean-up
// timer waking the idle service every 30 s for as long as the window holds it. It is read
// in its own format alone: a reader left to guess (the theme's names carry no suffix, and
// a format not built in counts as a guess) loads image plug-ins one after the other to ask
// each, and they stay loaded for the service's whole life.
QPixmap picture(const QString& path, const char* format = "png")
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// The note's font on the banner, in pixels, and the room kept free around it.
const int LargestLabelPixels = 28;
const int SmallestLabelPixels = 11;
const int LabelMargin = 16;
const int CaptionPointSize = 18;
const int RoundButtonSide = 200;
// The line that tells the alarms waiting behind this one, at the dialog's foot.
const int WaitingLineHeight = 30;
const int WaitingLinePixels = 18;

} // namespace

AlarmWidget::AlarmWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_AlarmWidget)
    , alarmSound(nullptr)
    , settings(nullptr)
    , autoSnooze(new QTimer(this))
    , waitingLabel(new QLabel(this))
    , background(picture(QStringLiteral(":/Theme/AlarmRedBackground"), "jpeg"))
    , noteBackground(picture(QStringLiteral(":/Theme/AlarmTodoBackground")))
{
    ui->setupUi(this);
    ui->label->setWordWrap(true);
    ui->label->setMinimumSize(ui->label->maximumSize());
    QPalette labelColours = ui->label->palette();
    labelColours.setColor(QPalette::WindowText, Qt::white);
    ui->label->setPalette(labelColours);
    waitingLabel->setObjectName(QStringLiteral("waitingLabel"));
    waitingLabel->setAlignment(Qt::AlignCenter);
    waitingLabel->setPalette(labelColours);
    QFont waitingFont = waitingLabel->font();
    waitingFont.setPixelSize(WaitingLinePixels);
    waitingFont.setBold(true);
    waitingLabel->setFont(waitingFont);
    waitingLabel->hide();
    settings = new ServiceSettings(this);
    ui->doneButton->setNormalPixmap(picture(QStringLiteral(":/Theme/AlarmDoneNormal")));
    ui->doneButton->setPressedPixmap(picture(QStringLiteral(":/Theme/AlarmDonePressed")));
    ui->disableButton->setNormalPixmap(picture(QStringLiteral(":/Theme/AlarmDisableNormal")));
    ui->disableButton->setPressedPixmap(picture(QStringLiteral(":/Theme/AlarmDisablePressed")));
    ui->laterButton->setNormalPixmap(picture(QStringLiteral(":/Theme/AlarmLaterNormal")));
    ui->laterButton->setPressedPixmap(picture(QStringLiteral(":/Theme/AlarmLaterPressed")));
    addCaptions();
    connect(ui->laterButton, &QPushButton::clicked, this, &AlarmWidget::laterClicked);
    connect(ui->disableButton, &QPushButton::clicked, this, &AlarmWidget::disableClicked);
    connect(ui->doneButton, &QPushButton::clicked, this, &AlarmWidget::doneClicked);
    alarmSound = new AlarmSound(this);
    connect(alarmSound, &AlarmSound::finished, this, &AlarmWidget::loopAlarm);
    autoSnooze->setObjectName(QStringLiteral("autoSnooze"));
    autoSnooze->setSingleShot(true);
    connect(autoSnooze, &QTimer::timeout, this, &AlarmWidget::alarmTimeout);
    setAlarmVibration(false);
}

void AlarmWidget::addCaptions()
{
    // Each round button says what it does, in a line of its own beneath it.
    const QList<QPair<TextureButton*, QString>> buttons{{ui->laterButton, tr("Snooze")},
                                                         {ui->disableButton, tr("Turn off")},
                                                         {ui->doneButton, tr("Done")}};
    for (const auto& entry : buttons) {
        TextureButton* button = entry.first;
        const int index = ui->horizontalLayout->indexOf(button);
        if (index < 0)
            continue;
        ui->horizontalLayout->removeWidget(button);
        // Round images stay round: the caption takes height the buttons would stretch into.
        button->setFixedSize(RoundButtonSide, RoundButtonSide);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(button, 1, Qt::AlignHCenter);
        auto* caption = new QLabel(entry.second, this);
        caption->setObjectName(button->objectName() + QStringLiteral("Caption"));
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(ThemeFont::font(CaptionPointSize, QFont::Bold));
        QPalette colours = caption->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        caption->setPalette(colours);
        column->addWidget(caption);
        ui->horizontalLayout->insertLayout(index, column);
    }
}

AlarmWidget::~AlarmWidget()
{
    todo = nullptr;
    delete ui;
}

QString AlarmWidget::labelText(const QString& note)
{
    return AlarmTitle::fitted(note);
}

void AlarmWidget::setLabel()
{
    if (!todo)
        return;
    const QString text = AlarmTitle::of(todo);
    ui->label->setText(text);
    // The largest font, within bounds, at which the whole note fits on the banner.
    const QRect room = ui->label->contentsRect().adjusted(LabelMargin, LabelMargin / 2, -LabelMargin, -LabelMargin / 2);
    QFont font = ui->label->font();
    for (int pixels = LargestLabelPixels; pixels >= SmallestLabelPixels; --pixels) {
        font.setPixelSize(pixels);
        const QRect needed = QFontMetrics(font).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text);
        if (room.contains(needed))
            break;
    }
    ui->label->setFont(font);
}

void AlarmWidget::doAlarm(Tavix::Todo* newTodo, Tavix::Alarm* newAlarm, bool)
{
    todo = newTodo;
    alarm = newAlarm;
    // The loaded alarm already holds its instant: linking must not move it.
    if (alarm && todo)
        alarm->setTodo(todo, Tavix::KeepInstant);
    settings->sync();
    setLabel();
    playBySettings();
    repeatSound = AlarmSound::repeatsBySettings(*settings);
    ringing = true;
    setTouchscreenLock(false);
    setAlarmVibration(true);
    autoSnooze->start(AutoSnoozeMs);
}

void AlarmWidget::playBySettings()
{
    alarmSound->playBySettings(*settings);
}

bool AlarmWidget::canAnswer() const
{
    if (!todo) {
        tWarning() << "Todo is NULL";
        return false;
    }
    if (!alarm) {
        tWarning() << "Todo has no alarms";
        return false;
    }
    return true;
}

void AlarmWidget::silence()
{
    autoSnooze->stop();
    alarmSound->stop();
    if (ringing)
        setAlarmVibration(false);
    ringing = false;
    repeatSound = false;
}

void AlarmWidget::stopRinging(int waitMs)
{
    autoSnooze->stop();
    alarmSound->stop();
    repeatSound = false;
    if (ringing)
        setAlarmVibration(false, waitMs);
    ringing = false;
}

bool AlarmWidget::isRinging() const
{
    return ringing;
}

void AlarmWidget::doneClicked()
{
    answer(AlarmAnswer::Done);
}

void AlarmWidget::disableClicked()
{
    answer(AlarmAnswer::Disable);
}

void AlarmWidget::laterClicked()
{
    answer(AlarmAnswer::Later);
}

void AlarmWidget::answer(int kind)
{
    if (!canAnswer())
        return;
    // The default interval only for an alarm without one of its own (it reads the settings).
    const int fallback = kind == AlarmAnswer::Later && alarm->snooze_interval == 0 ? defaultSnoozeSecs() : 0;
    emit answered(kind);
    AlarmAnswer::apply(AlarmAnswer::Kind(kind), todo, alarm, fallback);
    silence();
    emit updateRequired(todo, alarm);
    emit hiding();
}

int AlarmWidget::defaultSnoozeSecs() const
{
    return AlarmAnswer::defaultSnoozeSecs(settings);
}

void AlarmWidget::setWaiting(int waiting)
{
    waitingLabel->setText(waiting == 1 ? tr("1 more alarm waiting") : tr("%1 more alarms waiting").arg(waiting));
    waitingLabel->setVisible(waiting > 0);
}

void AlarmWidget::snoozeAlarm()
{
    laterClicked();
}

void AlarmWidget::alarmTimeout()
{
    qDebug() << "Alarm timeout, " << isVisible();
    if (isVisible())
        laterClicked();
}

void AlarmWidget::loopAlarm()
{
    if (!repeatSound)
        return;
    settings->sync();
    playBySettings();
}

bool AlarmWidget::event(QEvent* event)
{
    return QWidget::event(event);
}

void AlarmWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(rect(), scaledBackground);
    painter.drawPixmap(ui->label->geometry(), noteBackground);
}

void AlarmWidget::resizeEvent(QResizeEvent* event)
{
    scaledBackground = background.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    waitingLabel->setGeometry(0, height() - WaitingLineHeight - 4, width(), WaitingLineHeight);
    QWidget::resizeEvent(event);
}

void AlarmWidget::showEvent(QShowEvent* event)
{
    setLabel();
    ui->label->repaint();
    QWidget::showEvent(event);
}

void AlarmWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
