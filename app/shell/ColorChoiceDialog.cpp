/*
 * Lays out a fixed table of colours as discs, with the starting colour repeated as one more disc
 * below them. Every disc comes from addSwatch, which routes its tap through choose: that stores
 * the colour and then accepts the dialog. Tapping the current disc therefore accepts the starting
 * colour, while Cancel rejects and leaves the stored colour invalid. The caller reads color() once
 * the dialog is closed.
 */
#include "ColorChoiceDialog.h"

#include "Dialogs.h"
#include "ThemeFont.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The room under the frame's bar.
const QSize Room(800, 424);
const int Columns = 8;
const QSize DiscCell(96, 96);
const int DiscMargin = 10;
// The ring round the disc of the colour in use: the theme's selection colour.
const QColor MarkRing(232, 142, 34);
// A thin light rim keeps dark colours apart from the dark panel.
const QColor Rim(200, 208, 220);

// The order is the contract: a position here is the index in palette(), in swatch() and in the
// object name of the disc.
const QRgb Colours[] = {
    0xff000000, 0xff404040, 0xff808080, 0xffc0c0c0, 0xffffffff, 0xff8b4513, 0xff800000, 0xffff0000,
    0xffff8000, 0xffffc000, 0xffffff00, 0xff80ff00, 0xff00c000, 0xff006400, 0xff008080, 0xff00ffff,
    0xff0080ff, 0xff0000ff, 0xff000080, 0xff8000ff, 0xff800080, 0xffff00ff, 0xffff80c0, 0xffff0080,
};

// One colour as a disc; checked, it wears the selection ring.
class ColorDisc : public QAbstractButton
{
public:
    ColorDisc(const QColor& colour, QWidget* parent) : QAbstractButton(parent), m_colour(colour)
    {
        setCheckable(true);
        setFixedSize(DiscCell);
        setFocusPolicy(Qt::NoFocus);
        // The name carries the alpha and the tip does not: "#ff8b4513" against "#8b4513".
        setAccessibleName(colour.name(QColor::HexArgb));
        setToolTip(colour.name());
    }

    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = QRectF(rect()).adjusted(DiscMargin, DiscMargin, -DiscMargin, -DiscMargin);
        // A disc under the finger wears the ring too, as feedback before the release counts as a
        // tap.
        if (isChecked() || isDown()) {
            painter.setPen(QPen(MarkRing, 6));
            painter.setBrush(Qt::NoBrush);
            // The 6 wide pen runs 5 outside the disc, so the ring covers 2 to 8 pixels beyond the
            // edge and fits in the margin of 10.
            painter.drawEllipse(disc.adjusted(-5, -5, 5, 5));
        }
        painter.setPen(QPen(Rim, 1.5));
        painter.setBrush(m_colour);
        painter.drawEllipse(disc);
    }

private:
    QColor m_colour;
};

} // namespace

QList<QColor> ColorChoiceDialog::palette()
{
    QList<QColor> colours;
    for (QRgb rgb : Colours)
        colours << QColor::fromRgba(rgb);
    return colours;
}

ColorChoiceDialog::ColorChoiceDialog(const QColor& initial, QWidget* parent)
    : QDialog(parent)
    , m_initial(initial)
{
    setObjectName(QStringLiteral("ColorChoiceDialog"));
    setWindowTitle(tr("Select Color"));
    setStyleSheet(Dialogs::styleSheet());
    setFixedSize(Room);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(4);

    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    const QList<QColor> colours = palette();
    for (int i = 0; i < colours.size(); ++i) {
        QAbstractButton* disc = addSwatch(colours.at(i), this);
        disc->setObjectName(QStringLiteral("swatch%1").arg(i));
        // Compared with the alpha included, so a half transparent red marks no disc in the grid.
        disc->setChecked(colours.at(i).rgba() == initial.rgba());
        // Index 10 lands in row 1, column 2.
        grid->addWidget(disc, i / Columns, i % Columns, Qt::AlignCenter);
        m_swatches << disc;
    }
    layout->addLayout(grid);
    layout->addStretch();

    auto* bottom = new QHBoxLayout;
    auto* caption = new QLabel(tr("Current:"), this);
    caption->setFont(ThemeFont::font(20));
    bottom->addWidget(caption);
    // Without a valid starting colour this disc is white, and a tap on it chooses white;
    // initialColor() stays invalid.
    m_current = addSwatch(initial.isValid() ? initial : QColor(Qt::white), this);
    m_current->setObjectName(QStringLiteral("currentSwatch"));
    m_current->setChecked(true);
    bottom->addWidget(m_current);
    bottom->addStretch();
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFont(ThemeFont::font(20));
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

QAbstractButton* ColorChoiceDialog::addSwatch(const QColor& colour, QWidget* parent)
{
    auto* disc = new ColorDisc(colour, parent);
    // A tap chooses: the disc does not stay toggled, the chooser closes.
    connect(disc, &QAbstractButton::clicked, this, [this, disc] {
        // A checkable button has already toggled when clicked arrives; toggling it back keeps the
        // ring on the starting colour.
        disc->setChecked(!disc->isChecked());
        choose(disc->colour());
    });
    return disc;
}

void ColorChoiceDialog::choose(const QColor& colour)
{
    // Stored before accept(), whose signals may lead a listener to read color() at once.
    m_chosen = colour;
    accept();
}
