/*
 * Copies the two Node.js scripts from the application's resources into a work folder, stopping at
 * the first failure.
 */
#include "features/dev_agent/runtime/development_scripts.h"

#include "core/atomic_file.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// An unreadable resource gives an empty array, which the writer treats as a failure.
QByteArray resource(const char *name)
{
    QFile file(u":/assets/ai_development/"_s + QLatin1StringView(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeScript(const QString &folder, const char *name, const QByteArray &content)
{
    const QString path = folder + u'/' + QLatin1StringView(name);
    // The order matters: empty content never reaches the disk, and permissions can only be set
    // once the file exists.
    return !content.isEmpty() && writeFileAtomically(path, content) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QByteArray DevelopmentScripts::preparation()
{
    return resource(kPreparationName);
}

QByteArray DevelopmentScripts::codexConfiguration()
{
    return resource(kCodexConfigurationName);
}

bool DevelopmentScripts::writeTo(const QString &folder)
{
    return writeScript(folder, kPreparationName, preparation()) &&
           writeScript(folder, kCodexConfigurationName, codexConfiguration());
}
