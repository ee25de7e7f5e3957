#pragma once

#include "db/PlatformOptions.h"

#include <QObject>
#include <QString>
#include <functional>

class MessagePath;
class QAction;
class QThread;
class QWidget;

// Ctrl+P in the window, "Hoja de la instalación…": asks where to save the
// sheet (hoja-instalacion-AAAAMMDD.pdf in the documents folder, or in the
// home folder when there is none), then reads
// the site and draws the PDF on a thread of its own, so that a catalogue
// that does not answer never holds the window; says where it went, or why
// not, through the message path.
class SheetExport : public QObject
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Hoja de la instalación…");

    // allowed: whether the window lets the sheet be made now (not behind the
    // access password).
    SheetExport(PlatformOptions options, MessagePath &messages, std::function<bool()> allowed,
                QWidget *window);
    ~SheetExport() override;

    // The name offered in the save box.
    static QString defaultPath();
    // Writes the sheet to file without asking; the same end as the shortcut.
    void writeTo(const QString &file);
    bool busy() const { return m_worker != nullptr; }

Q_SIGNALS:
    void finished();

private:
    void start();
    // Where the user wants it, or empty when the box was cancelled.
    QString chooseFile();

    PlatformOptions m_options;
    MessagePath &m_messages;
    std::function<bool()> m_allowed;
    QWidget *m_window;
    QAction *m_action;
    QThread *m_worker = nullptr;
};
