#pragma once

#include "gui/LineTestButton.h"
#include "gui/SerialLists.h"
#include "gui/WorkPanel.h"
#include "serial/SerialLine.h"

#include <optional>

class MessagePath;
class Session;

// frameProxi: the serial line of the site's proximity-card reader.
class ProximityPanel : public WorkPanel
{
    Q_OBJECT
public:
    ProximityPanel(Session &session, MessagePath &messages, QWidget *parent);

    void reset() override { clearFields(); }
    QWidget *firstField() const override;
    QList<QWidget *> stopsAfterCommands() const override;
    bool takesSave() const override { return true; }
    bool takesDelete() const override { return true; }
    bool save() override;
    void remove() override;

protected:
    QString historyTable() const override { return QStringLiteral("proximidad"); }

private:
    // limpiar_proximidad
    void clearFields();

    Session &m_session;
    SerialLists m_lists;
    LineTestButton *m_probar;
    // The reader's line as loaded; nothing when the table had no row.
    std::optional<StoredRow> m_loaded;
};
