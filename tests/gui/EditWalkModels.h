#pragma once

#include "messages/MessagePath.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The walk's model of the edit rules, and how it reaches each keyed panel.
using Answer = MessagePath::Answer;
using Fields = QStringList;

inline const QString kUnsaved = QStringLiteral("Hay cambios sin guardar. ¿Desea guardarlos?");
inline const QString kChanged =
    QStringLiteral(" ha cambiado en la base de datos desde que se cargó. ¿Desea reemplazarla?");
inline const QString kGone = QStringLiteral(
    " ha sido eliminada por otro programa después de cargarla. ¿Desea grabarla de nuevo?");
inline const QString kAppeared =
    QStringLiteral(" ha sido grabada por otro programa después de cargarla. ¿Desea reemplazarla?");

// The rules every keyed panel follows, stated once. A panel's model adds its
// own lookup, save, delete and fields.
class PanelModel
{
public:
    virtual ~PanelModel() = default;

    QMap<QString, Fields> db;
    QString key;
    Fields fields;
    QStringList asked;
    QList<Answer> answers;

    virtual Fields cleared() const = 0;
    // The row a save from the screen stores: the fields, and whatever the
    // panel writes in the columns the walk never shows.
    virtual Fields written() const { return fields; }
    virtual void lookUp() = 0;
    // Save and Delete as the window's buttons run them.
    virtual bool save() = 0;
    virtual void remove() = 0;
    virtual QString existsQuestion(const QString &code) const = 0;
    // The record as the questions name it: "La báscula 7".
    virtual QString record(const QString &code) const = 0;
    // The stored record as the question about edits typed before its code
    // names it.
    virtual QString named(const QString &code) const { return record(code); }

    virtual void reset()
    {
        key.clear();
        fields = cleared();
        markClean();
    }

    // Another panel, Escape, "Salir": settled first, then the panel starts
    // over.
    void leave()
    {
        if (settle())
            reset();
    }
    // A click in the code field: the same, but for edits typed before any
    // code, which wait for the code about to be typed.
    void clickCode()
    {
        if (!editsBeforeKey())
            leave();
    }

protected:
    std::optional<QString> loadedKey;
    Fields stored;
    std::optional<Fields> loadedRow;
    int loads = 0;

    Answer next() { return answers.isEmpty() ? Answer::No : answers.takeFirst(); }
    bool askYesNo(const QString &text)
    {
        asked << text;
        return next() == Answer::Yes;
    }

    bool hasEdits() const { return fields != stored; }
    bool showsLoadedKey() const { return loadedKey && key == *loadedKey; }
    QString recordKey() const { return loadedKey ? *loadedKey : key; }

    void markClean()
    {
        loadedKey.reset();
        loadedRow.reset();
        stored = fields;
        ++loads;
    }
    void markLoaded(const QString &code)
    {
        loadedKey = code;
        loadedRow = db.contains(code) ? std::optional<Fields>(db[code]) : std::nullopt;
        stored = fields;
        ++loads;
        if (!early)
            return;
        const Early taken = *early;
        early.reset();
        bool changes = false;
        for (qsizetype i = 0; i < fields.size(); ++i)
            changes =
                changes || (taken.edited[i] != taken.before[i] && taken.edited[i] != fields[i]);
        // Over a stored record only when the user says so.
        if (db.contains(code) && changes &&
            !askYesNo(named(code) + QStringLiteral(" ya existe. ¿Aplicar lo escrito?")))
            return;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (taken.edited[i] != taken.before[i])
                fields[i] = taken.edited[i];
        }
    }

    // Edits typed before any code was confirmed go with the code: asked
    // about when it has a record.
    bool editsBeforeKey() const { return !loadedKey && hasEdits(); }
    // Just before a lookup shows the code's record: they leave the fields,
    // to be laid over what it shows.
    void setEditsBeforeKeyAside()
    {
        if (!editsBeforeKey())
            return;
        early = Early{stored, fields};
        fields = stored;
    }

    // Enter or Tab in the code field: an unchanged code with edits moves on.
    bool keyConfirmed()
    {
        if (showsLoadedKey() && hasEdits())
            return false;
        if (editsBeforeKey())
            return true;
        return settle();
    }

    bool settle()
    {
        if (!hasEdits())
            return true;
        asked << kUnsaved;
        switch (next()) {
        case Answer::Cancel:
            if (loadedKey)
                key = *loadedKey;
            return false;
        case Answer::No:
            fields = stored;
            return true;
        case Answer::Yes:
            break;
        }
        const QString typed = key;
        const QString saveUnder = recordKey();
        const Fields edited = fields;
        const int before = loads;
        key = saveUnder;
        if (save()) {
            key = typed;
            return true;
        }
        if (loads == before) {
            fields = edited;
            key = saveUnder;
        }
        return false;
    }

    // Written only over what was seen under the code on screen, or by "Sí".
    bool writeChecked()
    {
        const std::optional<Fields> seen = showsLoadedKey() ? loadedRow : std::nullopt;
        const std::optional<Fields> now =
            db.contains(key) ? std::optional<Fields>(db[key]) : std::nullopt;
        if (now != seen) {
            const QString question = !showsLoadedKey() ? existsQuestion(key)
                                     : !seen           ? record(key) + kAppeared
                                     : !now            ? record(key) + kGone
                                                       : record(key) + kChanged;
            if (!askYesNo(question)) {
                if (showsLoadedKey()) {
                    key = *loadedKey;
                    fields = stored;
                    lookUp();
                }
                return false;
            }
        }
        db[key] = written();
        reset();
        return true;
    }

    // Eliminar: the edits settled first, then the record the fields were
    // loaded for (else the code typed) is the one asked about.
    bool settleBeforeDelete()
    {
        const QString target = recordKey();
        if (!settle())
            return false;
        key = target;
        return true;
    }

    void removeAsked(const QString &question)
    {
        if (db.contains(key) && !askYesNo(question))
            return;
        db.remove(key);
        reset();
    }

private:
    struct Early
    {
        Fields before;
        Fields edited;
    };
    std::optional<Early> early;
};

class PrinterModel : public PanelModel
{
public:
    Fields cleared() const override { return {QString(), QStringLiteral("0")}; }

    void lookUp() override
    {
        if (!keyConfirmed())
            return;
        if (key.isEmpty())
            return; // "Codigo de impresora incorrecto", the code emptied
        setEditsBeforeKeyAside();
        fields = db.value(key, cleared());
        markLoaded(key);
    }
    bool save() override
    {
        if (key.isEmpty() || fields[0].isEmpty())
            return false;
        return writeChecked();
    }
    void remove() override
    {
        if (!settleBeforeDelete() || key.isEmpty())
            return;
        const QString description = db.value(key).value(0);
        removeAsked(
            description.isEmpty()
                ? QStringLiteral("¿Eliminar la impresora %1?").arg(key)
                : QStringLiteral("¿Eliminar la impresora %1 («%2»)?").arg(key, description));
    }
    QString existsQuestion(const QString &code) const override
    {
        return QStringLiteral("La impresora %1 («%2») ya existe. ¿Desea reemplazarla?")
            .arg(code, db[code][0]);
    }
    QString record(const QString &code) const override
    {
        return QStringLiteral("La impresora ") + code;
    }
    QString named(const QString &code) const override
    {
        const QString description = db[code][0];
        return record(code) +
               (description.isEmpty() ? QString() : QStringLiteral(" («%1»)").arg(description));
    }
};

class TerminalModel : public PanelModel
{
public:
    const QStringList registered{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // The columns the walk never shows, as a save from the screen leaves
    // them and as the other program's insert does (kTerminalUnseen). They
    // are compared as stored too: a row deleted and added again with the
    // same shown values has still changed.
    static inline const QString kUnseenBySave = QStringLiteral("0||0|0|0|0|0|0|0|0|\\");
    static inline const QString kUnseenByOther = QStringLiteral("0||||||||||");

    // The language is never emptied by a reset.
    Fields cleared() const override
    {
        return {QString(), QString(), fields.isEmpty() ? QStringLiteral("-1") : fields[2]};
    }
    Fields written() const override { return fields + Fields{kUnseenBySave}; }

    void lookUp() override
    {
        if (!keyConfirmed())
            return;
        if (key.isEmpty())
            return; // out of range: the code emptied
        if (!registered.contains(key)) {
            if (editsBeforeKey())
                key.clear();
            else
                reset();
            return;
        }
        setEditsBeforeKeyAside();
        // A terminal without a row starts from what the panel shows.
        if (db.contains(key))
            fields = db[key].mid(0, 3);
        markLoaded(key);
    }
    bool save() override
    {
        if (key.isEmpty() || fields[0].isEmpty() || fields[1].isEmpty() ||
            fields[2] == QStringLiteral("-1"))
            return false;
        if (!registered.contains(key))
            return false;
        return writeChecked();
    }
    void remove() override
    {
        if (!settleBeforeDelete())
            return;
        removeAsked(QStringLiteral("¿Eliminar la configuración del TPV %1 («%2»)?")
                        .arg(key, names.value(key)));
    }
    QString existsQuestion(const QString &code) const override
    {
        return QStringLiteral("El TPV %1 ya tiene configuración. ¿Desea reemplazarla?").arg(code);
    }
    QString record(const QString &code) const override
    {
        return QStringLiteral("La configuración del TPV ") + code;
    }

private:
    // As the stand-in's catalogue registers them.
    const QMap<QString, QString> names{{QStringLiteral("1"), QStringLiteral("Barra")},
                                       {QStringLiteral("2"), QStringLiteral("Terraza")},
                                       {QStringLiteral("3"), QStringLiteral("Comedor")}};
};

class ScaleModel : public PanelModel
{
public:
    Fields cleared() const override { return Fields(5, QString()); }

    void lookUp() override
    {
        if (!keyConfirmed())
            return;
        if (key.isEmpty()) {
            // "Código de báscula no válido"; what was chosen first stays.
            if (!editsBeforeKey())
                reset();
            return;
        }
        setEditsBeforeKeyAside();
        fields = db.value(key, cleared());
        markLoaded(key);
    }
    bool save() override
    {
        if (key.isEmpty() || fields.contains(QString()))
            return false;
        return writeChecked();
    }
    void remove() override
    {
        if (!settleBeforeDelete() || key.isEmpty())
            return;
        removeAsked(QStringLiteral("¿Eliminar la báscula %1?").arg(key));
    }
    QString existsQuestion(const QString &code) const override
    {
        return QStringLiteral("La báscula %1 ya existe. ¿Desea reemplazarla?").arg(code);
    }
    QString record(const QString &code) const override
    {
        return QStringLiteral("La báscula ") + code;
    }
};

// How the walk reaches one panel's widgets and rows.
struct PanelWay
{
    const char *navigation;
    const char *keyField;
    const char *escapeField;
    QStringList keys;
    std::function<std::unique_ptr<PanelModel>()> model;
};

inline const QStringList kScaleLists{"cmbCOM", "cmbVel", "cmbNBits", "cmbParidad", "cmbBitsPar"};
inline const Fields kScaleA{"COM 2", "1200", "8", "Ninguno", "1"};
inline const Fields kScaleB{"COM 1", "9600", "7", "Par", "2"};
inline const QMap<QString, QString> kParity{{"n", "Ninguno"}, {"p", "Par"}};
inline const QStringList kTerminalUnseen{
    "pconfCajon",    "pconfCajPuerto", "pconflogo",  "pconfsiempre", "enviarsp", "Suprcargos",
    "agruparcargos", "idperfil",       "proximidad", "Cashconnect",  "Cashruta"};
