/*
 * Finds the program's INI settings files in the XDG configuration folders and folds them into
 * PlatformOptions. applyTo() reads each path of searchPaths() that is a regular file, from the
 * last system folder up to the user's own file, each through a fresh Reader that writes straight
 * into the shared options and warning list. Because a later file overwrites keys an earlier one
 * set, the user's file wins, then the system folders in their listed order. Nothing is thrown: a
 * bad file, line or value becomes a warning and is skipped.
 */
#include "startup/SettingsFile.h"

#include "messages/OsError.h"
#include "messages/Printable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>

namespace {

const QString kRelative = QStringLiteral("/tpvconfig/tpvconfig.conf");
// A real settings file is a few hundred bytes; anything near these is not
// one, and is not read into memory.
constexpr qint64 kMaxFileBytes = qint64{64} * 1024;
constexpr qsizetype kMaxValueLength = 4096;

QString userFolder()
{
    // An empty or unset XDG_CONFIG_HOME falls back to ~/.config, as the XDG base directory rules
    // say.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configured;
}

QStringList systemFolders()
{
    // Empty entries are dropped, so "/etc/xdg::/opt/xdg" gives two folders; with nothing set only
    // /etc/xdg is searched.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_DIRS");
    const QStringList folders = configured.isEmpty()
                                    ? QStringList{QStringLiteral("/etc/xdg")}
                                    : configured.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

// Reads one INI file: "key=value" lines, "[section]" heads, and comments
// starting with '#' or ';' in any section. Keys under [General], in any
// letter case, are top-level keys. What is wrong goes in warnings,
// in Spanish, with the file and the line.
class Reader
{
public:
    Reader(const QString &path, PlatformOptions &options, QStringList &warnings)
        : m_path(path), m_options(options), m_warnings(warnings)
    {
    }

    void read()
    {
        QFile file(m_path);
        // The size is checked before opening, so an oversized file is refused without being read;
        // the read below is still capped at one byte over the limit.
        if (file.size() > kMaxFileBytes) {
            warn(0, QStringLiteral("ocupa %1 bytes, más de los %2 que puede tener; no se ha leído")
                        .arg(file.size())
                        .arg(kMaxFileBytes));
            return;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            warn(0, QStringLiteral("no se puede leer (%1)").arg(OsError::text(errno)));
            return;
        }
        // Splitting on '\n' leaves any '\r' of Windows line ends, which trimming in line()
        // removes; line numbers start at 1 because 0 means a warning about the whole file.
        const QList<QByteArray> lines = file.read(kMaxFileBytes + 1).split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            line(int(i + 1), lines.at(i));
    }

private:
    void warn(int line, const QString &what)
    {
        m_warnings << (line > 0 ? QStringLiteral("%1, línea %2: %3").arg(m_path).arg(line).arg(what)
                                : QStringLiteral("%1: %2").arg(m_path, what));
    }

    void line(int number, const QByteArray &raw)
    {
        // Each line is decoded on its own, so one bad byte sequence costs only that line.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = QString(utf8.decode(raw)).trimmed();
        if (utf8.hasError()) {
            warn(number, QStringLiteral("no se puede leer como UTF-8; se deja de lado"));
            return;
        }
        if (text.isEmpty() || text.startsWith(u'#') || text.startsWith(u';'))
            return;
        if (text.startsWith(u'[') && text.endsWith(u']')) {
            // Section names are compared in lower case, so [COM] and [com] are the same; the
            // section lasts until the next head or the end of this file.
            m_section = text.mid(1, text.size() - 2).trimmed().toLower();
            // QSettings, which read and wrote these files before, puts the
            // top-level keys under [General]; files written then hold it.
            if (m_section == QLatin1String("general"))
                m_section.clear();
            return;
        }
        const qsizetype equals = text.indexOf(u'=');
        // -1 means no '=' and 0 an empty key, as in "=valor"; both are skipped.
        if (equals <= 0) {
            warn(number, QStringLiteral("«%1» no es «clave=valor»; se deja de lado")
                             .arg(Printable::escaped(text)));
            return;
        }
        const QString key = text.left(equals).trimmed();
        const QString value = text.mid(equals + 1).trimmed();
        if (value.size() > kMaxValueLength) {
            warn(number,
                 QStringLiteral("el valor de %1 tiene más de %2 caracteres; se deja de lado")
                     .arg(Printable::escaped(key))
                     .arg(kMaxValueLength));
            return;
        }
        if (value.contains(QChar(0))) {
            warn(number, QStringLiteral("el valor de %1 («%2») tiene un carácter nulo; se deja de "
                                        "lado")
                             .arg(Printable::escaped(key), Printable::escaped(value)));
            return;
        }
        // Keys are matched with their letter case even though section names are not.
        if (m_section.isEmpty())
            general(number, key, value);
        else if (m_section == QLatin1String("com"))
            port(number, key, value, m_options.comDevices);
        else if (m_section == QLatin1String("lpt"))
            port(number, key, value, m_options.lptDevices);
        else if (m_section == QLatin1String("impresora-serie"))
            serialPrinter(number, key, value);
        else
            warn(number, QStringLiteral("la sección [%1] no es de este programa; se deja de lado")
                             .arg(Printable::escaped(m_section)));
    }

    void general(int number, const QString &key, const QString &value)
    {
        // An empty value leaves whatever an earlier file set, so "root=" cannot clear a
        // system-wide root.
        if (value.isEmpty())
            return;
        if (key == QLatin1String("root"))
            m_options.driveRoot = value;
        else if (key == QLatin1String("odbc-driver"))
            m_options.odbcDriver = value;
        else if (key == QLatin1String("discover"))
            discover(value);
        else
            warn(number, QStringLiteral("clave desconocida «%1»; se deja de lado")
                             .arg(Printable::escaped(key)));
    }

    void discover(const QString &value)
    {
        QStringList targets;
        for (const QString &target : value.split(u',', Qt::SkipEmptyParts))
            targets << target.trimmed();
        // The whole list is replaced, not extended, so the user's discover line overrides every
        // system one.
        m_options.discoverTargets = targets;
    }

    void port(int number, const QString &key, const QString &value, QMap<int, QString> &devices)
    {
        bool numeric = false;
        const int port = key.toInt(&numeric);
        // Example: under [com], "2=/dev/ttyUSB0" maps port 2, while "0=..." or "dos=..." is
        // refused. A later line or file with the same number replaces the device, while other
        // ports from earlier files stay.
        if (numeric && port > 0 && !value.isEmpty()) {
            devices.insert(port, value);
            return;
        }
        warn(number, QStringLiteral("en [%1], «%2=%3» no es «N=/dev/...»; se deja de lado")
                         .arg(m_section, Printable::escaped(key), Printable::escaped(value)));
    }

    // velocidad=9600, bits=8, paridad=ninguna|par|impar, parada=1|2.
    void serialPrinter(int number, const QString &key, const QString &value)
    {
        static const QList<int> speeds{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
        // Parity is matched in any letter case: "Impar" is stored as 'O'.
        static const QMap<QString, char> parities{{QStringLiteral("ninguna"), 'N'},
                                                  {QStringLiteral("par"), 'E'},
                                                  {QStringLiteral("impar"), 'O'}};
        PlatformOptions::SerialPrinter &line = m_options.serialPrinter;
        // toInt gives 0 for text, which fails every numeric test below and lands in the warning.
        const int given = value.toInt();
        if (key == QLatin1String("velocidad") && speeds.contains(given))
            line.baud = given;
        else if (key == QLatin1String("bits") && (given == 7 || given == 8))
            line.dataBits = given;
        else if (key == QLatin1String("paridad") && parities.contains(value.toLower()))
            line.parity = parities.value(value.toLower());
        else if (key == QLatin1String("parada") && (given == 1 || given == 2))
            line.stopBits = given;
        else
            warn(number, QStringLiteral("en [impresora-serie], «%1=%2» no vale (velocidad=9600, "
                                        "bits=8, paridad=ninguna|par|impar, parada=1|2); se deja "
                                        "de lado")
                             .arg(Printable::escaped(key), Printable::escaped(value)));
    }

    const QString m_path;
    // These refer to applyTo's options and list, so a Reader must not outlive them.
    PlatformOptions &m_options;
    QStringList &m_warnings;
    QString m_section;
};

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
    QStringList warnings;
    const QStringList paths = searchPaths();
    // The system's first and the user's last, so the user's keys win.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        // Only existing regular files are read; a missing one is normal and gives no warning,
        // unlike one that exists but cannot be opened.
        if (QFileInfo(*it).isFile())
            Reader(*it, options, warnings).read();
    }
    return warnings;
}

} // namespace SettingsFile
