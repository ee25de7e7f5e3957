#pragma once

#include "db/LastSeen.h"
#include "gui/FieldValues.h"

#include <QGroupBox>
#include <functional>
#include <optional>

class MessagePath;
class QLineEdit;
class QPushButton;

// A configuration panel of the work area. The window's navigation, Save and
// Delete talk to every panel through this face, so a panel plugs in without
// the window knowing its fields.
//
// A panel whose records have a key also keeps here which record its fields
// show: the key they were loaded for (or that nothing was loaded, and the
// fields are a new record for the code as typed), the values as loaded, and
// so whether anything on screen is an edit. Every road that replaces the
// fields or writes goes through it, so that a stored record is never
// replaced by fields that belong to another one, or that the user never saw.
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

    // The field that names the record. Typing a new key is not an edit.
    void setKeyField(QLineEdit *key) { m_key = key; }
    // A control that shows what the panel never stores: never an edit.
    void excludeFromEdits(QWidget *control) { m_excluded << control; }
    // The fields now show what is stored under key; stored says whether the
    // key had a row (without one, the fields are its new record). editsStay:
    // what was typed before the key was confirmed stays, and is still an edit.
    void markLoaded(const QString &key, bool stored, bool editsStay = false);
    // Edits typed before any code was confirmed: they belong to the code
    // about to be typed, and only a stored row would replace them.
    bool editsBeforeKey() const;
    // Nothing is loaded: the fields are a new record for whatever code is
    // typed (a panel without a key: they are what is stored).
    void markClean();

    // The key the fields belong to: the one they were loaded for, or, when
    // nothing was loaded, the code as typed.
    QString recordKey() const;
    // Whether the key field names the record the fields were loaded for.
    bool showsLoadedKey() const;

    // Enter or Tab in the key field: true when the panel may look the typed
    // code up. An unchanged code with edits on screen moves on to
    // fieldAfterKey() instead, and nothing is asked.
    bool keyConfirmed();
    virtual QWidget *fieldAfterKey() const { return nullptr; }
    // The panel's lookup of the code in its key field.
    virtual void lookUp() {}

    // What a checked write must find stored under the key on screen: what
    // was loaded when the key is the loaded one, otherwise no row at all.
    template <typename Record>
    LastSeen<Record> lastSeen(bool checked, const std::optional<Record> &loaded) const
    {
        if (!checked)
            return LastSeen<Record>::anything();
        return LastSeen<Record>::row(showsLoadedKey() ? loaded : std::nullopt);
    }
    // Runs write(true), a write checked against lastSeen(). When the store
    // finds something else there, asks before replacing it: existsQuestion
    // when the user never saw that row, changedQuestion when it changed
    // since it was loaded. "Sí" runs write(false); "No" writes nothing and,
    // for a changed row, shows it as it is now. True when written; write
    // throws DbError.
    bool writeChecked(const std::function<bool(bool checked)> &write,
                      const std::function<QString()> &existsQuestion,
                      const QString &changedQuestion);

    // "¿Eliminar <what>?": true only for "Sí".
    bool confirmDelete(const QString &what);
    // A question whose safe answer, the default, is "No".
    bool askYesNo(const QString &text);

private:
    FieldValues onScreen() const;
    void takeStored();
    void reloadLoaded();

    MessagePath &m_messages;
    QPushButton *m_save = nullptr;
    QPushButton *m_remove = nullptr;
    QLineEdit *m_key = nullptr;
    QList<QWidget *> m_excluded;
    FieldValues m_stored;
    // The key the fields were loaded for; nothing when nothing was.
    std::optional<QString> m_loadedKey;
    bool m_loadedStored = false;
    // Counts the loads, so that a save that reloaded can be told apart.
    quint64 m_loads = 0;
};
