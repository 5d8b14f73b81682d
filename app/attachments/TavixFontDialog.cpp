/*
 * Builds the chooser from a font box, a spin box and a button, and collects the choice in one
 * QFont held in the private struct. Changes in the two boxes go straight into that font, and OK
 * hides the dialog and then sends out a copy. Closing it any other way sends nothing.
 */
#include "TavixFontDialog.h"

#include "Dialogs.h"

#include <QFontComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>

struct TavixFontDialog::Private
{
    QFontComboBox* fontComboBox = nullptr;
    QSpinBox* sizeSpinBox = nullptr;
    QFont selectedFont;
};

TavixFontDialog::TavixFontDialog(const QFont& font, QWidget* parent)
    : QDialog(parent)
    , d(new Private)
{
    setStyleSheet(Dialogs::styleSheet() + QStringLiteral(
        "QSpinBox { color: white; background-color: rgb(44, 56, 72); border: 1px solid rgb(84, 100, 122);"
        " border-radius: 6px; padding: 4px 8px; min-height: 40px; }"));

    d->fontComboBox = new QFontComboBox(this);
    d->fontComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->fontComboBox->setCurrentFont(font);
    // Connected after the initial font is set, so filling the box does not count as a choice.
    connect(d->fontComboBox, &QFontComboBox::currentFontChanged, this, &TavixFontDialog::currentFontChanged);

    d->sizeSpinBox = new QSpinBox(this);
    d->sizeSpinBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->sizeSpinBox->setValue(font.pointSize());
    d->sizeSpinBox->setMinimum(6);
    d->sizeSpinBox->setMaximum(72);
    connect(d->sizeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &TavixFontDialog::fontSizeChanged);

    auto* ok = new QPushButton(tr("OK"), this);
    connect(ok, &QPushButton::clicked, this, &TavixFontDialog::okButtonClicked);

    auto* layout = new QGridLayout(this);
    layout->addWidget(d->fontComboBox, 0, 0);
    layout->addWidget(d->sizeSpinBox, 1, 0);
    layout->addWidget(ok, 1, 1);

    d->selectedFont = font;
}

TavixFontDialog::~TavixFontDialog()
{
    // Frees the struct alone; the widgets are children of the dialog and go with it.
    delete d;
}

QFontComboBox* TavixFontDialog::fontComboBox() const
{
    return d->fontComboBox;
}

QSpinBox* TavixFontDialog::sizeSpinBox() const
{
    return d->sizeSpinBox;
}

QFont TavixFontDialog::selectedFont() const
{
    return d->selectedFont;
}

void TavixFontDialog::currentFontChanged(const QFont& font)
{
    d->selectedFont = font;
}

void TavixFontDialog::fontSizeChanged(int size)
{
    d->selectedFont.setPointSize(size);
}

void TavixFontDialog::okButtonClicked()
{
    // Hiding ends a running exec(). The signal still goes out before exec() returns, so a directly
    // connected slot has the font by then.
    hide();
    emit fontChanged(QFont(d->selectedFont));
}
