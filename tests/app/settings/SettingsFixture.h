#ifndef TAVIX_TEST_SETTINGSFIXTURE_H
#define TAVIX_TEST_SETTINGSFIXTURE_H

#include "Config.h"
#include "Dialogs.h"
#include "EventWatcher.h"
#include "Startup.h"
#include "Window.h"
#include "TextureButton.h"
#include "TextureButtonComboBoxDialog.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QListWidget>
#include <QPalette>
#include <QSettings>
#include <QTest>

// The settings screens as the program shows them after its own start-up, fresh settings,
// and the user's answers to dialogs.
namespace SettingsFixture {

inline void prepareProgram()
{
    // Real playback through a sink that needs no sound card.
    qputenv("PHONON_GST_AUDIOSINK", "fake");
    // As the program does: an input block set before a window change ends when the new
    // window has been drawn.
    QObject::connect(WindowNotifier::instance(), &WindowNotifier::fullyShown, EventWatcher::instance(),
                     [] { EventWatcher::unblockInputEvents(); });
    Startup::prepareApplication();
}

// Every setting back to its default, as after a first start.
inline void freshSettings()
{
    {
        QSettings store(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
        store.clear();
        store.sync();
    }
    Config::instance()->load();
}

// Answers every question with the button, every file choice with the path (a null
// string: cancelled).
inline void answerWith(QMessageBox::StandardButton button, const QString& file = QString())
{
    Dialogs::setAnswerer([button, file](const Dialogs::Request& request) -> QVariant {
        if (request.kind == Dialogs::OpenFile)
            return file.isNull() ? QVariant() : QVariant(file);
        return int(button);
    });
}

inline QStringList requestTexts(Dialogs::Kind kind)
{
    QStringList texts;
    for (const Dialogs::Request& request : Dialogs::requests()) {
        if (request.kind == kind)
            texts << request.text;
    }
    return texts;
}

// What the settings file holds for the key.
inline QVariant storedValue(const QString& key)
{
    QSettings store(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
    return store.value(key);
}

// A tap on a row of a chooser button's list, as the user picks it.
inline void pickRow(TextureButton* button, int row)
{
    auto* dialog = button->findChild<TextureButtonComboBoxDialog*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(dialog);
    QListWidget* list = dialog->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

} // namespace SettingsFixture

#endif
