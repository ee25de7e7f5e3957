#pragma once

#include "db/LastSeen.h"
#include "gui/FieldValues.h"
#include "historyreading/RecordRef.h"

#include <QGroupBox>
#include <functional>
#include <optional>
#include <type_traits>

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
    WorkPanel(const QString &name, const QString &caption, MessagePath &messages, QWidget *parent);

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

    // The record on screen, for its history: nothing when the panel shows
    // none, or keeps no history of its own.
    std::optional<RecordRef> historyRecord() const;
    // Run by the navigation after reset(): record is what the panel shown
    // before had on screen.
    virtual void follow(const std::optional<RecordRef> &record) { Q_UNUSED(record) }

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

    // The settings table the panel edits, as the suite names it; empty for
    // none.
    virtual QString historyTable() const { return {}; }

    // The field that names the record. Typing a new key is not an edit.
    // A click into it starts a new code from an empty panel (startNewCode),
    // once the edits on screen are settled; edits typed before any code was
    // confirmed wait for the code about to be typed, and are kept.
    void setKeyField(QLineEdit *key);
    virtual void startNewCode() {}
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A control that shows what the panel never stores: never an edit.
    void excludeFromEdits(QWidget *control) { m_excluded << control; }
    // The fields now show what is stored under key, or the new record of a
    // key without a row. Edits set aside by setEditsBeforeKeyAside() are
    // laid over a new record again, still edits. Over a stored one, which
    // stored names ("la báscula 8"), they go only when the user says so,
    // having been shown what they would change; else they are dropped, and
    // the user is told so.
    void markLoaded(const QString &key, const QString &stored = {});
    // Edits typed before any code was confirmed: they belong to the code
    // about to be typed and go with it, asked about when it has a record.
    bool editsBeforeKey() const;
    // Run by a lookup once it is about to show the code's record: the edits
    // typed before the code leave the fields, to be laid over what the load
    // shows by markLoaded(). Does nothing when there are none.
    void setEditsBeforeKeyAside();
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
    // fieldAfterKey() instead, and nothing is asked; edits typed before any
    // code was confirmed go with this one, unasked.
    bool keyConfirmed();
    virtual QWidget *fieldAfterKey() const { return nullptr; }
    // The panel's lookup of the code in its key field.
    virtual void lookUp() {}

    // A write that takes what it must find stored; false when it found otherwise.
    template <typename Record> using CheckedWrite = std::function<bool(const LastSeen<Record> &)>;
    // Runs write checked against what the fields were loaded from (loaded,
    // for the key on screen; no row at all for a key never loaded). When the
    // store finds something else there, asks before replacing it, in the
    // words of what it found: record ("La báscula 7"; every record here is
    // feminine) changed or deleted since it was loaded, or saved by another
    // program since; exists() for a row under a code never loaded. "Sí" runs
    // write unchecked. "No" writes nothing and, when the fields were loaded
    // for that record, shows it as it is now. True when written; write
    // throws DbError.
    template <typename Record>
    bool writeChecked(const std::optional<Record> &loaded,
                      const std::type_identity_t<CheckedWrite<Record>> &write,
                      const QString &record, const std::function<QString()> &exists = {})
    {
        const LastSeen<Record> seen =
            LastSeen<Record>::row(showsLoadedRecord() ? loaded : std::nullopt);
        if (write(seen))
            return true;
        return replaceAsked(seen.found(), record, exists) && write(LastSeen<Record>::anything());
    }

    // Eliminar: the edits on screen are settled first, as before any other
    // record replaces them, then the key field names the record it acts on:
    // the one the fields were loaded for (never a code typed over it, whose
    // record the user has not seen), else the code typed. False when the
    // user chose to stay.
    bool settleBeforeDelete();
    // question ("¿Eliminar la báscula 7?"), saying that every row goes when
    // the key has several: true only for "Sí".
    bool confirmDelete(const QString &question, int rows);
    // " («description»)" after a record's name; nothing for an empty one.
    static QString named(const QString &description);
    // A question whose safe answer, the default, is "No"; details, a list
    // that may be long, go under it where they scroll.
    bool askYesNo(const QString &text, const QString &details = {});

private:
    FieldValues onScreen() const;
    void takeStored();
    void reloadLoaded();
    // The fields were loaded for the record a write goes to: the key on
    // screen is the loaded one, or the panel has no key.
    bool showsLoadedRecord() const;
    // After a checked write found found: true for "Sí".
    bool replaceAsked(SinceSeen found, const QString &record,
                      const std::function<QString()> &exists);

    MessagePath &m_messages;
    QPushButton *m_save = nullptr;
    QPushButton *m_remove = nullptr;
    QLineEdit *m_key = nullptr;
    QList<QWidget *> m_excluded;
    FieldValues m_stored;
    // The key the fields were loaded for; nothing when nothing was.
    std::optional<QString> m_loadedKey;
    // Counts the loads, so that a save that reloaded can be told apart.
    quint64 m_loads = 0;
    // Edits typed before the code, set aside while it loads: what the fields
    // showed before them, and with them.
    struct EarlyEdits
    {
        FieldValues before;
        FieldValues edited;
    };
    // Lays early over the record just loaded, stored names it, when the user
    // says so or when nothing was stored.
    void carryEarlyEdits(const EarlyEdits &early, const QString &stored);
    std::optional<EarlyEdits> m_earlyEdits;
};
