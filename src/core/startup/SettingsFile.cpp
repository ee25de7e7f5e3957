#include "startup/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcSettingsFile, "tpv.settingsfile", QtInfoMsg)

namespace {

const QString kRelative = QStringLiteral("/tpvconfig/tpvconfig.conf");

QString userFolder()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configured;
}

QStringList systemFolders()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_DIRS");
    const QStringList folders =
        configured.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")}
                             : configured.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

void readFile(const QString &path, PlatformOptions &options)
{
    QSettings file(path, QSettings::IniFormat);
    if (const QString root = file.value(QStringLiteral("root")).toString(); !root.isEmpty())
        options.driveRoot = root;
    if (const QString driver = file.value(QStringLiteral("odbc-driver")).toString();
        !driver.isEmpty())
        options.odbcDriver = driver;
    if (const QStringList targets = file.value(QStringLiteral("discover")).toStringList();
        !targets.isEmpty())
        options.discoverTargets = targets;
    file.beginGroup(QStringLiteral("com"));
    for (const QString &key : file.childKeys()) {
        bool numeric = false;
        const int port = key.toInt(&numeric);
        const QString device = file.value(key).toString();
        if (numeric && port > 0 && !device.isEmpty())
            options.comDevices.insert(port, device);
        else
            qCWarning(lcSettingsFile).noquote()
                << path << ": [com]" << key << "is not \"N=/dev/...\"; left out";
    }
}

} // namespace

namespace SettingsFile {

QStringList searchPaths()
{
    QStringList paths{userPath()};
    for (const QString &folder : systemFolders())
        paths << folder + kRelative;
    return paths;
}

QString userPath()
{
    return userFolder() + kRelative;
}

QStringList applyTo(PlatformOptions &options)
{
    QStringList read;
    const QStringList paths = searchPaths();
    // The system's first and the user's last, so the user's keys win.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        if (!QFileInfo(*it).isFile())
            continue;
        readFile(*it, options);
        qCInfo(lcSettingsFile).noquote() << "settings read from" << *it;
        read << *it;
    }
    return read;
}

} // namespace SettingsFile
