#include "cli/Cli.h"
#include "platform/Log.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>

using namespace tidybook;

int main(int argc, char **argv)
{
    gVerbosity = 8;
    gLogging = 0;
    cli::readDiagnosticOptions(argc, argv);

    if (cli::isCommandWord(cli::commandWord(argc, argv))) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tidybook"));
        QStringList args = QCoreApplication::arguments();
        args.removeFirst();
        QTextStream out(stdout);
        QTextStream err(stderr);
        return cli::runCommand(args, cli::Io{out, err});
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidybook"));
    QLabel placeholder(QStringLiteral("Tidybook"));
    placeholder.resize(320, 120);
    placeholder.show();
    return QApplication::exec();
}
