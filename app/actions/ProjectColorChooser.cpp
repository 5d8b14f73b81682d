/*
 * Builds a grid of checkable colour buttons from the configured palette and makes it act as a
 * single choice. A tap arrives through toggled() in colorToggled(), which moves the current
 * button, emits colorChanged() and hides the dialog; setColor() moves it from code. Both leave at
 * most one button checked, with currentButton pointing at it, and color() looks up the colour
 * through that pointer.
 */
#include "ProjectColorChooser.h"

#include "Config.h"
#include "PanelWindowShape.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

namespace {

const int ColumnsPerRow = 8;
const int SeparatorCount = 4;
const int ButtonSize = 70;
const int TitlePointSize = 20;

const char* const DialogStyleSheet =
    "#Widget {border-image: url(:/Theme/ColorChooserPopupBg); }"
    // The swatches are discs as wide as their rings (half the button's size), with no
    // square corners round them.
    "QPushButton {background-image: none;border-image: url(:/Theme/ColorButtonNormal); border-radius: 35px; }"
    "QPushButton:checked {border-image: url(:/Theme/ColorButtonChecked); }";

} // namespace

struct ProjectColorChooserPrivate {
    // The one checked button, or null before any choice and after setColor() found no match.
    QAbstractButton* currentButton = nullptr;
    QHash<QAbstractButton*, QColor> buttonColors;
    // The buttons in palette order, for walks that must not depend on hashing.
    QList<QAbstractButton*> buttons;
};

ProjectColorChooser* ProjectColorChooser::instance()
{
    // A pointer rather than a static object, whose destructor would run at process exit, when the
    // application object may be gone.
    static ProjectColorChooser* chooser = new ProjectColorChooser;
    return chooser;
}

ProjectColorChooser::ProjectColorChooser(QWidget* parent)
    : QDialog(parent)
    , d(new ProjectColorChooserPrivate)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->geometry().size());

    auto* dialogLayout = new QGridLayout(this);
    dialogLayout->setSpacing(0);
    dialogLayout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    // The style sheet's #Widget rule finds the panel by this name and gives it its background.
    panel->setObjectName(QStringLiteral("Widget"));
    panel->setMinimumSize(630, 351);
    panel->setMaximumSize(720, 351);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    dialogLayout->addWidget(panel, 1, 1);
    setStyleSheet(QLatin1String(DialogStyleSheet));
    // Only the panel's rounded face is the chooser's: the screen shows round it.
    PanelWindowShape::apply(panel);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(5, 14, 10, 5);
    grid->setSpacing(15);

    auto* title = new QLabel(tr("Project color chooser:"), panel);
    QFont titleFont(ThemeFont::family());
    titleFont.setPointSize(TitlePointSize);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("background: transparent; color: black;"));

    const QPixmap line = ThemeEngine::instance()->pixmap(QStringLiteral("ColorChooserSeparator"));
    QList<QLabel*> separators;
    for (int i = 0; i < SeparatorCount; ++i) {
        auto* separator = new QLabel(panel);
        separator->setFixedSize(line.size());
        separator->setPixmap(line);
        separators << separator;
    }

    grid->addWidget(title, 0, 1, 1, ColumnsPerRow, Qt::AlignLeft);

    const QList<int> palette = Config::instance()->projectColors;
    for (int i = 0; i < palette.count(); ++i) {
        auto* button = new QPushButton(panel);
        button->setFixedSize(ButtonSize, ButtonSize);
        button->setCheckable(true);
        // The palette stores each colour as a signed int: -65536 is 0xFFFF0000, opaque red. The
        // alpha is kept, so a colour given to setColor() must match in alpha too, although the
        // button is painted opaque.
        const QColor colour = QColor::fromRgba(static_cast<QRgb>(palette.at(i)));
        d->buttonColors.insert(button, colour);
        d->buttons << button;
        button->setObjectName(QString::number(i));
        button->setStyleSheet(QStringLiteral("background-color: rgba(%1,%2,%3,255);")
                                  .arg(colour.red())
                                  .arg(colour.green())
                                  .arg(colour.blue()));
        // Buttons take the even grid rows from 2 and columns 1 to 8: button 10 goes to row (10 / 8
        // + 1) * 2 = 4, column 10 % 8 + 1 = 3.
        grid->addWidget(button, (i / ColumnsPerRow + 1) * 2, i % ColumnsPerRow + 1, Qt::AlignCenter);
        connect(button, &QAbstractButton::toggled, this, &ProjectColorChooser::colorToggled);
    }

    // Separators take rows 1, 3, 5 and 7, above, between and below three rows of buttons, and span
    // all 10 columns.
    for (int i = 0; i < SeparatorCount; ++i)
        grid->addWidget(separators.at(i), i * 2 + 1, 0, 1, ColumnsPerRow + 2, Qt::AlignCenter);
}

ProjectColorChooser::~ProjectColorChooser() = default;

void ProjectColorChooser::colorToggled(bool checked)
{
    // sender() is the button only while its signal runs this slot; a direct call would get null.
    auto* tapped = qobject_cast<QAbstractButton*>(sender());
    QAbstractButton* current = d->currentButton;
    // The slot's own checking and unchecking is silent, so that one tap reports once.
    if (!current) {
        d->currentButton = tapped;
    } else if (tapped == current) {
        // Tapping the current button unchecks it, so it is checked again: a tap can replace the
        // choice but not clear it.
        if (!checked) {
            const QSignalBlocker blocker(current);
            current->setChecked(true);
        }
    } else if (checked) {
        d->currentButton = tapped;
        const QSignalBlocker blocker(current);
        current->setChecked(false);
    }
    // A tap on the colour that is already current is reported too, and directly connected
    // receivers run before the dialog hides.
    emit colorChanged(color());
    hide();
}

void ProjectColorChooser::setColor(const QColor& colour)
{
    d->currentButton = nullptr;
    for (QAbstractButton* button : qAsConst(d->buttons)) {
        const QSignalBlocker blocker(button);
        // The walk goes on after a match so that the previous button is unchecked; if the palette
        // holds a colour twice, the first button gets the check.
        const bool match = !d->currentButton && d->buttonColors.value(button) == colour;
        button->setChecked(match);
        if (match)
            d->currentButton = button;
    }
}

QColor ProjectColorChooser::color() const
{
    // A null currentButton is not a key of the hash, so value() returns a default QColor, which is
    // invalid.
    return d->buttonColors.value(d->currentButton);
}
