/*
 * Prints a bookmarks file as an indented outline and ends with a line of totals. printItems walks
 * the list of collections recursively. A folder at depth 0 is printed as a collection, a deeper
 * folder ends in "/", and a bookmark shows its title and its address in angle brackets. As it
 * goes, printItems adds each item to a Counts tally that runOutline then prints.
 */
#include "cli/Commands.h"

#include "bookmarks/BookmarksFile.h"
#include "bookmarks/BookmarkWalk.h"

namespace tidybook::cli {

namespace {

// Filled in place by printItems as it recurses; only printed items are counted.
struct Counts
{
    int collections = 0;
    int folders = 0;
    int bookmarks = 0;
};

// The first "array" child of a folder's dictionary: its item list.
XmlNode itemList(XmlNode folder)
{
    for (XmlNode c = folder.firstChild(); c; c = c.nextSibling())
        if (c.isElement("array"))
            return c;
    return XmlNode();
}

void printItems(XmlNode list, int depth, Counts &counts, QTextStream &out)
{
    // Children that are not elements, such as text between elements, are passed over.
    for (XmlNode item = list.firstChild(); item; item = item.nextSibling()) {
        if (item.kind() != XmlNodeKind::Element)
            continue;
        const TargetString name = GetTargetString(item, kSortByTitle);
        // An item with no title text is skipped along with everything inside it, and is not
        // counted.
        if (!name.text)
            continue;
        // Two spaces per level: a bookmark at depth 2 is indented by four.
        const QString indent(2 * depth, u' ');
        if (name.isFolder) {
            // The same folder test feeds two tallies: depth 0 counts collections, any deeper level
            // counts folders.
            ++(depth == 0 ? counts.collections : counts.folders);
            const XmlNode children = itemList(item);
            out << indent << *name.text << (depth == 0 ? QStringLiteral("  [collection]") : QStringLiteral("/"));
            // A folder with no array child is still printed and counted, but nothing under it is
            // visited.
            if (!children)
                out << QStringLiteral("  (no item list)");
            out << u'\n';
            if (children)
                printItems(children, depth + 1, counts, out);
        } else {
            ++counts.bookmarks;
            const TargetString url = GetTargetString(item, kSortByURL);
            // A bookmark without an address prints as "<>".
            out << indent << *name.text << QStringLiteral("  <") << url.text.value_or(QString()) << QStringLiteral(">\n");
        }
    }
}

} // namespace

int runOutline(Arguments &args, Io io)
{
    const QString path = bookmarksPathFrom(args);
    // Any reader error or leftover word stops the command before the file is opened.
    if (!args.error().isEmpty() || !args.rest().isEmpty()) {
        io.err << QStringLiteral("Tidybook outline: %1\nusage: Tidybook outline [--file PATH]\n")
                      .arg(args.error().isEmpty() ? QStringLiteral("unexpected \"%1\"").arg(args.rest().join(u' '))
                                                  : args.error());
        return kExitUsage;
    }
    QString error;
    const std::unique_ptr<XmlTree> tree = readBookmarksFile(path, &error);
    if (!tree) {
        io.err << QStringLiteral("Tidybook: could not read the bookmarks file %1: %2\n").arg(path, error);
        return kExitUnreadable;
    }
    // The reader refuses a file without a list of collections.
    const XmlNode collections = listOfCollections(*tree);
    Counts counts;
    printItems(collections, 0, counts, io.out);
    io.out << QStringLiteral("\n%1 collections, %2 folders, %3 bookmarks\n")
                  .arg(counts.collections)
                  .arg(counts.folders)
                  .arg(counts.bookmarks);
    return kExitOk;
}

} // namespace tidybook::cli
