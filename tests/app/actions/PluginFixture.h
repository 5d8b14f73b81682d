#ifndef TAVIX_TEST_PLUGINFIXTURE_H
#define TAVIX_TEST_PLUGINFIXTURE_H

#include "Field.h"
#include "Paths.h"
#include "Todo.h"

#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// An installed plug-in folder of the test's own, filled with the fixture plug-ins built
// next to the tests (TAVIX_FIXTURE_DIR) under the names a test gives them.
class PluginFolder
{
public:
    PluginFolder()
    {
        // The rest of the installed data stays reachable: the store's set-up script.
        QFile::link(Tavix::Paths::shareDir() + QStringLiteral("/tavix-backend"),
                    share.path() + QStringLiteral("/tavix-backend"));
        Tavix::Paths::setShareDirOverride(share.path());
        QDir().mkpath(path());
    }
    ~PluginFolder() { Tavix::Paths::setShareDirOverride(QString()); }

    QString path() const { return Tavix::Paths::pluginDir(); }
    QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }

    // Copies a fixture ("StarterFixture", "ProviderFixture", "DualFixture", "OtherFixture")
    // into the folder as name. A copy is a library of its own, with its own state.
    bool install(const char* fixture, const QString& name) const
    {
        return QFile::copy(QStringLiteral(TAVIX_FIXTURE_DIR "/lib%1.so").arg(QLatin1String(fixture)), file(name));
    }
    bool write(const QString& name, const QByteArray& bytes) const
    {
        QFile out(file(name));
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }
    bool link(const QString& target, const QString& name) const { return QFile::link(file(target), file(name)); }

    // The root object of an installed plug-in: the same object the host loaded.
    QObject* root(const QString& name) const
    {
        QPluginLoader loader(file(name));
        return loader.instance();
    }

private:
    QTemporaryDir share;
};

// A task outside any store, with fields of the given types and values; a field type 1
// value "@ref" is a contact chosen from the address book (reference "ref", shown "Anna").
inline std::unique_ptr<Tavix::Todo> taskWith(const QList<QPair<int, QString>>& fields, bool done = false)
{
    std::unique_ptr<Tavix::Todo> task(new Tavix::Todo(nullptr));
    task->is_done = done;
    for (const auto& entry : fields) {
        auto* field = new Tavix::Field(nullptr);
        field->field_type_id = entry.first;
        if (entry.second.startsWith(QLatin1Char('@'))) {
            field->value = QStringLiteral("Anna");
            field->contact_id = entry.second.mid(1);
        } else {
            field->value = entry.second;
        }
        task->addField(field);
    }
    return task;
}

#endif
