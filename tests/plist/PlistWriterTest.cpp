/*
 * Tests writePropertyList's XML and binary output. render parses XML with XmlReader and writes the
 * chosen form, giving an empty array and an error on refusal. libplistXml has libplist read a file
 * in either form and print its own XML, an independent reading to compare against the original.
 * The cases cover canonical XML, base64 lines broken by depth, input refused in both forms, values
 * kept in XML but refused in binary, and an exact binary round trip.
 */
#include "generator/BookmarkGenerator.h"
#include "plist/BinaryPlist.h"
#include "plist/PlistWriter.h"
#include "plist/XmlReader.h"

#include "TestSupport.h"

#include <plist/plist.h>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

QByteArray render(const QByteArray &xml, PlistFormat format, QString *error = nullptr)
{
    QString parseError;
    const auto tree = XmlReader::parse(xml, &parseError);
    // A parse failure marks the test as failed, and the empty result makes later comparisons fail
    // too.
    EXPECT_TRUE(tree) << parseError.toStdString();
    if (!tree)
        return QByteArray();
    // A scratch string gives writePropertyList somewhere to put its error when the caller passes
    // none.
    QString scratch;
    return writePropertyList(*tree, format, error ? error : &scratch);
}

// libplist's own XML rendering of a property list given in either form: what an independent
// reader makes of our output.
std::string libplistXml(const QByteArray &bytes)
{
    plist_t root = nullptr;
    // The form is chosen by the binary header.
    if (bytes.startsWith("bplist00"))
        plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    else
        plist_from_xml(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    // A text that is never valid XML, so a file libplist cannot read fails the comparison visibly.
    if (!root)
        return "(libplist could not read it)";
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    std::string result(xml, length);
    plist_to_xml_free(xml);
    plist_free(root);
    return result;
}

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";

} // namespace

TEST(PlistWriter, RendersOtherWritersFilesCanonically)
{
    const QByteArray messy = "<dict>\r\n  <key>b</key><array></array>\r\n  <key>a</key>\r\n  <dict>\n"
                             "    <key>z</key><integer> +05 </integer><key>y</key><real>1.50</real>"
                             "<key>x</key><date>2023-07-10T14:01:43.649482011Z</date>"
                             "<key>w</key><string>Tom &amp; Jerry &lt;3 &#x263A;\x0b</string>"
                             "<key>v</key><data></data><key>u</key><true></true><key>t</key><dict></dict>"
                             "  </dict></dict>";
    // Keys are sorted at each level and indented with tabs, and empty containers close themselves.
    // The character reference is decoded to UTF-8 while & and < are escaped again. The control
    // character, real and date text are kept, and " +05 " becomes 5.
    const QByteArray expected = QByteArray(kHeader)
                                + "<dict>\n"
                                  "\t<key>a</key>\n"
                                  "\t<dict>\n"
                                  "\t\t<key>t</key>\n\t\t<dict/>\n"
                                  "\t\t<key>u</key>\n\t\t<true/>\n"
                                  "\t\t<key>v</key>\n\t\t<data>\n\t\t</data>\n"
                                  "\t\t<key>w</key>\n\t\t<string>Tom &amp; Jerry &lt;3 \xE2\x98\xBA\x0b</string>\n"
                                  "\t\t<key>x</key>\n\t\t<date>2023-07-10T14:01:43.649482011Z</date>\n"
                                  "\t\t<key>y</key>\n\t\t<real>1.50</real>\n"
                                  "\t\t<key>z</key>\n\t\t<integer>5</integer>\n"
                                  "\t</dict>\n"
                                  "\t<key>b</key>\n\t<array/>\n"
                                  "</dict>\n</plist>\n";
    EXPECT_EQ(render(messy, PlistFormat::Xml).toStdString(), expected.toStdString());
}

TEST(PlistWriter, BreaksBase64LinesByDepth)
{
    QByteArray bytes;
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(i * 7);
    // 200 bytes make 268 base64 characters, enough for several lines at every depth.
    const QByteArray b64 = bytes.toBase64();
    for (const int depth : {0, 1, 3, 9}) {
        QByteArray xml = "<plist>";
        for (int i = 0; i < depth; ++i)
            xml += "<array>";
        xml += "<data>" + b64 + "</data>";
        for (int i = 0; i < depth; ++i)
            xml += "</array>";
        xml += "</plist>";
        const QByteArray out = render(xml, PlistFormat::Xml);
        // The width shrinks by eight per level, down to 8 levels: 76 at depth 0, 52 at depth 3,
        // and 12 at both 8 and 9.
        const int limit = 76 - 8 * std::min(depth, 8);
        const QByteArray indent(depth, '\t');
        // 7 is the length of "<data>\n", so start is the first character of the first base64 line.
        const qsizetype start = out.indexOf(QByteArray(indent + "<data>\n")) + indent.size() + 7;
        const qsizetype end = out.indexOf(QByteArray(indent + "</data>"));
        const QList<QByteArray> lines = out.mid(start, end - start).split('\n');
        QByteArray joined;
        // The segment ends with a newline, so the last split element is empty and skipped; the
        // line before it may be short and is checked only by the join.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            ASSERT_TRUE(lines[i].startsWith(indent));
            const QByteArray text = lines[i].mid(depth);
            if (i + 2 < lines.size()) { // every line but the last reaches the limit, or one past it
                EXPECT_TRUE(text.size() == limit || text.size() == limit + 1) << depth << ": " << text.size();
            }
            joined += text;
        }
        EXPECT_EQ(joined, b64) << depth;
    }
}

TEST(PlistWriter, RefusesWhatHasNoPropertyListReading)
{
    // Each case is malformed or has no property list reading, and must be refused in both forms.
    const QByteArray cases[] = {
        "<!DOCTYPE plist [<!ENTITY e 'x'>]><plist><string>a&e;</string></plist>",
        "<plist><dict><key>a</key><string/><key>a</key><string/></dict></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string><string/></dict></plist>",
        "<plist><dict>loose text<key>a</key><string/></dict></plist>",
        "<plist><foo/></plist>",
        "<plist><true>yes</true></plist>",
        "<plist><string><b/></string></plist>",
        "<plist><string/><string/></plist>",
        "<plist></plist>",
    };
    for (const QByteArray &xml : cases) {
        for (const PlistFormat format : {PlistFormat::Xml, PlistFormat::Binary}) {
            QString error;
            EXPECT_TRUE(render(xml, format, &error).isEmpty()) << xml.toStdString();
            EXPECT_FALSE(error.isEmpty()) << xml.toStdString();
        }
    }
}

TEST(PlistWriter, KeepsValuesAStrictReaderMightRefuseAndRefusesOnlyWhatBinaryCannotHold)
{
    // An unparsable integer, one beyond 64 bits, a non-number real, an overflowing real and a
    // non-date, all kept verbatim in the XML form.
    const QByteArray xml = "<plist><array><integer>12x</integer><integer>99999999999999999999999</integer>"
                           "<real>one</real><real>1e400</real><date>yesterday</date></array></plist>";
    const QByteArray canonical = render(xml, PlistFormat::Xml);
    for (const char *kept : {"<integer>12x</integer>", "<integer>99999999999999999999999</integer>", "<real>one</real>",
                             "<real>1e400</real>", "<date>yesterday</date>"})
        EXPECT_TRUE(canonical.contains(kept)) << kept;
    // The binary form needs typed values, so these three, which do not read as their type at all,
    // are refused with "does not read as".
    for (const char *value : {"<integer>12x</integer>", "<real>one</real>", "<date>yesterday</date>"}) {
        QString error;
        EXPECT_TRUE(render(QByteArray("<plist>") + value + "</plist>", PlistFormat::Binary, &error).isEmpty()) << value;
        EXPECT_TRUE(error.contains(QStringLiteral("does not read as"))) << error.toStdString();
    }
}

TEST(PlistWriter, LibplistReadsBothFormsAsTheOriginal)
{
    // 3000 generated bookmarks, a fifth of them duplicates.
    bench::GeneratorOptions options;
    options.bookmarks = 3000;
    options.duplicateFraction = 0.2;
    const QByteArray files[] = {test::readFile(QStringLiteral(TIDYBOOK_SOURCE_DIR "/examples/Bookmarks.plist")),
                                bench::generateBookmarksXml(options),
                                // keys in sorted order: libplist keeps the order it reads
                                "<plist><dict><key>big</key><integer>18446744073709551615</integer>"
                                "<key>d</key><data>AAEC/w==</data><key>e</key><array/><key>f</key><false/>"
                                "<key>n</key><integer>-5</integer><key>r</key><real>-0.25</real>"
                                "<key>u</key><string>\xF0\x9F\x98\x80 \xC3\xA9</string></dict></plist>"};
    for (const QByteArray &original : files) {
        // libplist's reading of the original is the reference that both outputs must match.
        const std::string expected = libplistXml(original);
        EXPECT_EQ(libplistXml(render(original, PlistFormat::Xml)), expected);
        EXPECT_EQ(libplistXml(render(original, PlistFormat::Binary)), expected);
    }
}

TEST(PlistWriter, BinaryRoundTripKeepsEveryValueExactly)
{
    // Edge values: a date with nanoseconds, one before the Unix epoch, a real with no exact binary
    // form, the smallest 64-bit integer, a control character and an empty string.
    const QByteArray xml = "<plist><dict><key>date</key><date>2023-07-10T14:01:43.649482011Z</date>"
                           "<key>old</key><date>1969-07-20T20:17:40Z</date>"
                           "<key>real</key><real>0.1</real><key>neg</key><integer>-9223372036854775808</integer>"
                           "<key>s</key><string>caf\xC3\xA9 &amp; \x01</string><key>empty</key><string></string></dict></plist>";
    const QByteArray binary = render(xml, PlistFormat::Binary);
    ASSERT_FALSE(binary.isEmpty());
    QString error;
    const auto tree = BinaryPlistReader::parse(binary, &error);
    ASSERT_TRUE(tree) << error.toStdString();
    // Writing the tree read back gives the same binary bytes, so reading loses nothing the writer
    // uses.
    EXPECT_EQ(writePropertyList(*tree, PlistFormat::Binary, &error), binary);
    const QByteArray canonical = writePropertyList(*tree, PlistFormat::Xml, &error);
    EXPECT_TRUE(canonical.contains("<integer>-9223372036854775808</integer>"));
    EXPECT_TRUE(canonical.contains("<date>1969-07-20T20:17:40Z</date>"));
    EXPECT_TRUE(canonical.contains("<string>caf\xC3\xA9 &amp; \x01</string>"));
    EXPECT_TRUE(canonical.contains("<string></string>"));
}
