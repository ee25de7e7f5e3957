#pragma once

#include <QString>
#include <optional>

// The suite's files live at fixed Windows paths on drive C:. Here a directory
// stands for that drive, and each path component is matched without regard
// to case, as the Windows file system does.
class DriveRoot
{
public:
    explicit DriveRoot(QString rootDirectory);

    // The local path of an existing file, or nothing when any component is
    // missing. Never creates anything.
    std::optional<QString> resolveExisting(const QString &windowsPath) const;

    const QString &directory() const { return m_root; }

private:
    QString m_root;
};
