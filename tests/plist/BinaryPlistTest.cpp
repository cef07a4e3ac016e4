/*
 * Tests BinaryPlistReader against files written by libplist and against hand-built files.
 * libplistBinary converts XML to the binary form with libplist. canonical renders a tree back to
 * XML with writePropertyList, so trees read from either form can be compared as bytes. handMade
 * lays out a minimal binary file from raw object bytes. The remaining cases check that damaged,
 * cyclic, out-of-range or explosively shared input gives no tree and a nonempty error, and that
 * nesting past the limit is named as such.
 */
#include "plist/BinaryPlist.h"
#include "plist/PlistWriter.h"
#include "plist/XmlReader.h"

#include "TestSupport.h"

#include <plist/plist.h>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

QByteArray libplistBinary(const QByteArray &xml)
{
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    char *bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    QByteArray result(bin, static_cast<qsizetype>(length));
    free(bin);
    plist_free(root);
    return result;
}

QByteArray canonical(const XmlTree &tree)
{
    QString error;
    return writePropertyList(tree, PlistFormat::Xml, &error);
}

// A binary property list from raw objects: each object's bytes, one-byte refs and offsets.
QByteArray handMade(const QList<QByteArray> &objects, int top = 0)
{
    // Header first, then the objects in order, recording where each one starts.
    QByteArray out = "bplist00";
    QList<int> offsets;
    for (const QByteArray &o : objects) {
        offsets << static_cast<int>(out.size());
        out += o;
    }
    const int table = static_cast<int>(out.size());
    for (const int offset : offsets)
        out += static_cast<char>(offset);
    // The 32-byte trailer: six unused bytes, the offset and ref sizes, then the object count, top
    // object and offset table position, each as eight big-endian bytes with the value in the last
    // one.
    out += QByteArray(6, '\0');
    out += '\x01'; // offset size
    out += '\x01'; // ref size
    out += QByteArray(7, '\0') + static_cast<char>(objects.size());
    out += QByteArray(7, '\0') + static_cast<char>(top);
    out += QByteArray(7, '\0') + static_cast<char>(table);
    return out;
}

} // namespace

TEST(BinaryPlistReader, ReadsLibplistOutputAsTheXmlForm)
{
    const QByteArray xml = test::readFile(QStringLiteral(TIDYBOOK_SOURCE_DIR "/examples/Bookmarks.plist"));
    QString error;
    const auto fromXml = XmlReader::parse(xml, &error);
    const auto fromBinary = BinaryPlistReader::parse(libplistBinary(xml), &error);
    ASSERT_TRUE(fromXml && fromBinary) << error.toStdString();
    // A tree read from binary remembers that form.
    EXPECT_EQ(fromBinary->sourceFormat(), XmlTree::SourceFormat::Binary);
    // Compared through canonical XML, so the two readers must agree on every value and on key
    // order.
    EXPECT_EQ(canonical(*fromBinary), canonical(*fromXml));
}

TEST(BinaryPlistReader, HandMadeObjectsReadAsExpected)
{
    // array [true, 7, "hi", dict {"k": "v"}]
    const QByteArray file = handMade({QByteArray("\xA4\x01\x02\x03\x04", 5), "\x09", "\x10\x07", "\x52hi",
                                      QByteArray("\xD1\x05\x06", 3), "\x51k", "\x51v"});
    QString error;
    const auto tree = BinaryPlistReader::parse(file, &error);
    ASSERT_TRUE(tree) << error.toStdString();
    EXPECT_TRUE(canonical(*tree).contains("<array>\n\t<true/>\n\t<integer>7</integer>\n\t<string>hi</string>\n"
                                          "\t<dict>\n\t\t<key>k</key>\n\t\t<string>v</string>\n\t</dict>\n</array>\n"));
}

TEST(BinaryPlistReader, RefusesDamagedAndHostileFiles)
{
    // Each array holds the previous one twice: 2^40 values from a few dozen bytes.
    QList<QByteArray> objects{"\x09"};
    for (int i = 1; i < 41; ++i)
        objects << QByteArray("\xA2") + static_cast<char>(i - 1) + static_cast<char>(i - 1);
    const QByteArray expansion = handMade(objects, 40);
    QList<QByteArray> chain;
    for (int i = 0; i < 100; ++i) // 100 nested arrays (one-byte offsets), then a loop back
        chain << QByteArray("\xA1") + static_cast<char>(i + 1 < 100 ? i + 1 : 0);
    QByteArray truncated = test::readFile(QStringLiteral(TIDYBOOK_SOURCE_DIR "/examples/Bookmarks.plist"));
    // A real file in libplist's binary form, cut in half for one case and damaged in its trailer
    // below.
    truncated = libplistBinary(truncated);
    const QByteArray cases[] = {
        "bplist00",
        truncated.left(truncated.size() / 2),
        handMade({QByteArray("\xA1\x00", 2)}),              // an array holding itself
        handMade({QByteArray("\xA1\x05", 2)}),              // a reference out of range
        handMade({"\x09"}, 3),                              // top object out of range
        handMade({QByteArray("\x5F\x10\x7F", 3) + "abc"}),  // a string longer than the file
        handMade({"\x52\xC3\xA9"}),                         // non-ASCII bytes in an ASCII string
        handMade({QByteArray("\x61\xD8\x00", 3)}),          // a lone surrogate
        handMade({QByteArray("\xD1\x01\x01", 3), "\x10\x01"}), // a key that is not a string
        handMade({"\x00"}),                                 // null
        handMade({QByteArray("\x80\x01", 2)}),              // a UID
        handMade({QByteArray("\x33\x7f\xf0\0\0\0\0\0\0", 9)}), // a date at infinity
        handMade({QByteArray("\x33\x58\x60\0\0\0\0\0\0", 9)}), // a date far beyond the year 9999
        handMade(chain),
        expansion,
    };
    for (const QByteArray &file : cases) {
        QString error;
        EXPECT_FALSE(BinaryPlistReader::parse(file, &error)) << file.toHex().toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QByteArray damagedTrailer = truncated;
    // The trailer is the last 32 bytes and the offset size follows six unused bytes, at size - 32
    // + 6.
    damagedTrailer[damagedTrailer.size() - 26] = '\x09'; // offset size 9
    QString error;
    EXPECT_FALSE(BinaryPlistReader::parse(damagedTrailer, &error));
}

TEST(BinaryPlistReader, NestingBeyondTheLimitIsNamedAsSuchNotAsDamage)
{
    QByteArray xml = "<plist>";
    // One more nested array than kMaxDepth allows, under the limit the XML reader uses.
    for (int i = 0; i <= XmlReader::kMaxDepth; ++i)
        xml += "<array>";
    for (int i = 0; i <= XmlReader::kMaxDepth; ++i)
        xml += "</array>";
    const QByteArray binary = libplistBinary(xml + "</plist>");
    // Confirms libplist produced a file the reader takes for binary, so the failure comes from
    // parsing it.
    ASSERT_TRUE(BinaryPlistReader::looksBinary(binary));
    QString error;
    EXPECT_FALSE(BinaryPlistReader::parse(binary, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("more than 1000 deep"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("damaged"))) << error.toStdString();
}
