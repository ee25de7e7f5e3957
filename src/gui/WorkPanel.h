#pragma once

#include <QGroupBox>
#include <QStringList>

class MessagePath;
class QLineEdit;
class QPushButton;

// A configuration panel of the work area. The window's navigation, Save and
// Delete talk to every panel through this face, so a panel plugs in without
// the window knowing its fields.
class WorkPanel : public QGroupBox
{
    Q_OBJECT
public:
    WorkPanel(const QString &name, const QString &caption, MessagePath &messages,
              QWidget *parent);

    // Run by its navigation button before the panel is shown: empty the fields,
    // refill the fixed lists, load what the panel shows.
    virtual void reset() {}
    // Where the focus goes once the panel is shown; nullptr leaves it.
    virtual QWidget *firstField() const { return nullptr; }
    // The panel's own buttons that Tab reaches after Save and Delete.
    virtual QList<QWidget *> stopsAfterCommands() const { return {}; }

    // Whether Save and Delete act on this panel while it is shown.
    virtual bool takesSave() const { return false; }
    virtual bool takesDelete() const { return false; }
    // True once the record is stored; false when the user has been told why not.
    virtual bool save() { return false; }
    virtual void remove() {}

    // The window's Save and Delete buttons: a panel enables them to match
    // what it shows, and may send the focus to Save.
    void attachCommands(QPushButton *save, QPushButton *remove);

    // Whether a field differs from what was last loaded or saved.
    bool hasEdits() const;
    // Asked before anything replaces the fields or ends the program: true
    // when the caller may go on (nothing to keep, saved, or let go by the
    // user); false when the user chose to stay, with everything kept.
    bool settleEdits();

Q_SIGNALS:
    // The panel closed itself with a button of its own; the focus it had
    // must land somewhere safe.
    void dismissed();

protected:
    MessagePath &messages() const { return m_messages; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *removeButton() const { return m_remove; }
    void enableCommands(bool save, bool remove);

    // The field that names the record. Typing a new key is not an edit, and
    // edits kept from a lookup are saved under the key they were loaded with.
    void setKeyField(QLineEdit *key) { m_key = key; }
    // The fields now hold what is stored, or a new record not yet typed in.
    void markClean();
    // "¿Eliminar <what>?": true only for "Sí".
    bool confirmDelete(const QString &what);

private:
    QStringList fieldState() const;

    MessagePath &m_messages;
    QPushButton *m_save = nullptr;
    QPushButton *m_remove = nullptr;
    QLineEdit *m_key = nullptr;
    QStringList m_clean;
    QString m_cleanKey;
};
