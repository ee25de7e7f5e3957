#include "startup/CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

QString CommandLine::defaultDriveRoot()
{
    return QDir::homePath() + QStringLiteral("/.local/share/tpvconfig/C");
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Configuración de terminales Talpiron TPV: impresoras, terminales, báscula, lector de "
        "proximidad, enlace Cash y conexión a las bases de datos."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption root(
        QStringLiteral("root"),
        QStringLiteral("Directorio que hace de unidad C: (por defecto %1).")
            .arg(defaultDriveRoot()),
        QStringLiteral("DIR"), defaultDriveRoot());
    const QCommandLineOption driver(
        QStringLiteral("odbc-driver"),
        QStringLiteral("Controlador ODBC para SQL Server (por defecto el primero "
                       "instalado de los de Microsoft y FreeTDS)."),
        QStringLiteral("NAME"));
    const QCommandLineOption discover(
        QStringLiteral("discover"),
        QStringLiteral("Destino de la búsqueda de servidores SQL, repetible "
                       "(por defecto 127.0.0.1)."),
        QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Comprueba el arranque sin abrir la ventana: escribe en la "
                       "salida de errores cada mensaje que mostraría y termina con "
                       "0 si la ventana se abriría, 1 si no."));
    parser.addOptions({root, driver, discover, check});

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.exitText = parser.errorText() + QLatin1Char('\n');
        result.exitCode = 2;
        return result;
    }
    if (parser.isSet(help)) {
        result.exitText = parser.helpText().replace(QLatin1String("<executable_name>"),
                                                    QLatin1String("tpvconfig"));
        return result;
    }
    if (parser.isSet(version)) {
        result.exitText = QStringLiteral("tpvconfig V3.01.001\n");
        return result;
    }
    result.options.driveRoot = parser.value(root);
    result.options.odbcDriver = parser.value(driver);
    if (parser.isSet(discover))
        result.options.discoverTargets = parser.values(discover);
    result.check = parser.isSet(check);
    return result;
}
