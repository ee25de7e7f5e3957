#pragma once

#include "gui/LineTestButton.h"
#include "gui/SerialLists.h"
#include "gui/WorkPanel.h"

class MessagePath;
class QLineEdit;
class Session;

// frameBascula: the serial line of each weighing scale, looked up by its code.
class ScalePanel : public WorkPanel
{
    Q_OBJECT
public:
    ScalePanel(Session &session, MessagePath &messages, QWidget *parent);

    void reset() override;
    QWidget *firstField() const override;
    QList<QWidget *> stopsAfterCommands() const override;
    bool takesSave() const override { return true; }
    bool takesDelete() const override { return true; }
    bool save() override;
    void remove() override;

protected:
    void startNewCode() override { reset(); }
    QWidget *fieldAfterKey() const override;
    QString historyTable() const override { return QStringLiteral("bascula"); }
    void lookUp() override;

private:
    // limpiar_bascula
    void clearFields();
    void moveOn(SerialSetting from);
    void startOver();
    void tell(const QString &text);

    Session &m_session;
    QLineEdit *m_txtCodBas;
    SerialLists m_lists;
    LineTestButton *m_probar;
    // The scale's settings as stored when loaded; nothing for a new code or
    // when nothing is loaded.
    std::optional<StoredRow> m_loaded;
};
