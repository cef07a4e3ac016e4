// tidybook-generate: writes a generated Safari-shaped bookmarks file.
//   tidybook-generate COUNT [--seed N] [--dupes FRACTION | --same-address] [--binary] -o FILE
#include "bookmarks/BookmarksFile.h"
#include "generator/BookmarkGenerator.h"
#include "plist/PlistWriter.h"
#include "plist/XmlReader.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // The first argument is the program's name.
    args.removeFirst();
    tidybook::bench::GeneratorOptions options;
    QString output;
    bool binary = false;
    // Any argument that is not a known option is read as the count, and a later one replaces it.
    // An option missing its value at the end falls through to the count branch and reads as 0,
    // which leads to the usage message.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--seed" && i + 1 < args.size())
            options.seed = args.at(++i).toUInt();
        else if (a == u"--dupes" && i + 1 < args.size())
            options.duplicateFraction = args.at(++i).toDouble();
        else if (a == u"--same-address")
            options.sameAddress = true;
        else if (a == u"--binary")
            binary = true;
        else if (a == u"-o" && i + 1 < args.size())
            output = args.at(++i);
        else
            options.bookmarks = a.toInt();
    }
    // Exit status 2 for bad usage and 1 for failures, so callers can tell the two apart.
    if (output.isEmpty() || options.bookmarks <= 0) {
        std::fprintf(stderr, "usage: tidybook-generate COUNT [--seed N] [--dupes FRACTION | --same-address] [--binary] -o FILE\n");
        return 2;
    }
    QByteArray bytes = tidybook::bench::generateBookmarksXml(options);
    // The binary form is made by parsing the generated XML back and writing it again; an error
    // from either step is reported.
    if (binary) {
        QString error;
        const auto tree = tidybook::XmlReader::parse(bytes, &error);
        if (tree)
            bytes = tidybook::writePropertyList(*tree, tidybook::PlistFormat::Binary, &error);
        if (!tree || bytes.isEmpty()) {
            std::fprintf(stderr, "tidybook-generate: %s\n", qPrintable(error));
            return 1;
        }
    }
    QFile file(output);
    // A short write counts as a failure, the same as a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "tidybook-generate: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
