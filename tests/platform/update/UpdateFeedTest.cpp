/*
 * Passes hand-built XML to UpdateFeed::read() and version strings to UpdateVersion, with no
 * network, file or framework involved. read() also takes the running version and the machine's
 * architecture, and it fails on two levels. Bytes that are no feed give an error, while an item
 * that cannot be offered is left out with a reason in skipped and the feed still reads. item() and
 * feed() produce a document that is accepted as it stands, so a row can spoil one value and expect
 * exactly one reason.
 */
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateVersion.h"

#include <gtest/gtest.h>

// Reading the update feed: how versions order, which item is offered, and why the others are not.

namespace {

// Signs nothing: reading a feed checks only that the text is base64 for 64 bytes, so any filler of
// that length passes.
const QByteArray kSignature = QByteArray(64, '\x5a').toBase64();

// One <item>; `enclosure` replaces the whole enclosure element when set.
QByteArray item(const QByteArray& version, const QByteArray& arch = "x86_64",
                const QByteArray& url = "https://quelvox.example/q.zip", const QByteArray& length = "1000",
                const QByteArray& signature = kSignature) {
    // The arguments go in unescaped, so they must already be valid inside XML. The notes sit in
    // CDATA, which lets their tags, quotes and bare ampersand come back unchanged.
    return "<item><title>Quelvox</title><link>https://quelvox.example/releases/" + version +
           "</link><description><![CDATA[<p>Faster & \"better\"</p>]]></description><qv:version>" + version +
           "</qv:version><qv:shortVersionString>v" + version + "</qv:shortVersionString><enclosure url=\"" + url +
           "\" length=\"" + length + "\" type=\"application/zip\" qv:arch=\"" + arch + "\" qv:signature=\"" +
           signature + "\"/></item>";
}

// Declares the qv prefix that item() uses, so an item can be read only inside this wrapper.
QByteArray feed(const QByteArray& items, const QByteArray& channelLink = "https://quelvox.example/download") {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:qv=\"urn:quelvox:update:1\"><channel><title>Q</title>"
           "<link>" +
           channelLink + "</link>" + items + "</channel></rss>";
}

TEST(UpdateVersion, ComparesPartByPartAsNumbers) {
    // Missing parts count as zero (1.2 equals 1.2.0) and leading zeros do not matter (007 equals
    // 7). The 30-digit pair differs only in its last digit and fits no 64-bit integer, so parts
    // cannot be compared by converting them to one.
    const struct {
        const char* a;
        const char* b;
        // The exact result, not just its sign: compare() returns 1, 0 or -1.
        int order;
    } cases[] = {
        {"10", "9", 1},
        {"1.10", "1.9", 1},
        {"1.2", "1.2.0", 0},
        {"1.2.0.0", "1.2", 0},
        {"2", "10", -1},
        {"007", "7", 0},
        {"1.0.1", "1.0", 1},
        {"0.9", "1", -1},
        {"123456789012345678901234567890", "123456789012345678901234567891", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateVersion::compare(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order)
            << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, which catches a comparison that treats its
        // two sides differently.
        EXPECT_EQ(UpdateVersion::compare(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order);
    }
    // Each part needs at least one digit and nothing else, which rules out empty parts, signs,
    // spaces and letters.
    for (const char* invalid : {"", "1.", ".1", "1..2", "1.2a", "-1", "1 .2", "v1"}) {
        EXPECT_FALSE(UpdateVersion::isValid(QString::fromLatin1(invalid))) << invalid;
    }
}

TEST(UpdateFeed, OffersTheNewestItemForThisMachine) {
    // The order is mixed on purpose: 60 is the highest but for another machine, and 59 stands
    // neither first nor last, so picking by position would fail.
    const auto read = UpdateFeed::read(feed(item("57") + item("60", "aarch64") + item("59") + item("58")),
                                       QStringLiteral("56"), QStringLiteral("x86_64"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    ASSERT_TRUE(read.value().newest.has_value());
    const UpdateItem& newest = *read.value().newest;
    EXPECT_EQ(newest.version, QStringLiteral("59"));
    EXPECT_EQ(newest.displayVersion, QStringLiteral("v59"));
    EXPECT_EQ(newest.link, QUrl(QStringLiteral("https://quelvox.example/releases/59")));
    EXPECT_EQ(newest.notes, QStringLiteral("<p>Faster & \"better\"</p>"));
    EXPECT_EQ(newest.archiveUrl, QUrl(QStringLiteral("https://quelvox.example/q.zip")));
    EXPECT_EQ(newest.archiveLength, 1000);
    // The signature comes back as the 64 decoded bytes, not as the base64 text in the feed.
    EXPECT_EQ(newest.signature, QByteArray(64, '\x5a'));
    EXPECT_EQ(newest.architecture, QStringLiteral("x86_64"));
    EXPECT_EQ(read.value().link, QUrl(QStringLiteral("https://quelvox.example/download")));
    // 57 and 58 are not listed, although they are not chosen: skipped names items that cannot be
    // offered, not those a newer one beats.
    EXPECT_EQ(read.value().skipped, QStringList{QStringLiteral("item 60: for another machine (aarch64)")});
}

TEST(UpdateFeed, LeavesOutEachItemItCannotOfferAndSaysWhy) {
    // The running version is 56, so 56 itself is refused as well as 55.9. The length 536870913 is
    // 512 * 1024 * 1024 + 1, the first value over the limit. The 63-byte signature is valid base64
    // and fails by its length alone, while "not base64!" fails as text.
    const struct {
        QByteArray item;
        const char* reason;
    } cases[] = {
        {item("56"), "item 56: not newer than 56"},
        {item("55.9"), "item 55.9: not newer than 56"},
        {item("57", "aarch64"), "item 57: for another machine (aarch64)"},
        {item("57", ""), "item 57: malformed: its archive names no machine"},
        {item("57", "x86_64", "http://quelvox.example/q.zip"),
         "item 57: malformed: its archive's address is not an https address"},
        {item("57", "x86_64", "file:///tmp/q.zip"),
         "item 57: malformed: its archive's address is not an https address"},
        {item("57", "x86_64", "https://quelvox.example/q.zip", "0"),
         "item 57: malformed: its archive's length is missing"},
        {item("57", "x86_64", "https://quelvox.example/q.zip", "lots"),
         "item 57: malformed: its archive's length is missing"},
        {item("57", "x86_64", "https://quelvox.example/q.zip", "536870913"),
         "item 57: its archive is larger than 512 MiB"},
        {item("57", "x86_64", "https://quelvox.example/q.zip", "1000", QByteArray(63, 'x').toBase64()),
         "item 57: malformed: its signature is not 64 bytes in base64"},
        {item("57", "x86_64", "https://quelvox.example/q.zip", "1000", "not base64!"),
         "item 57: malformed: its signature is not 64 bytes in base64"},
        {item("57b"), "item 57b: malformed: its version is missing or not a version"},
        {"<item><qv:version>57</qv:version></item>", "item 57: malformed: it has no archive"},
        {"<item><title>Quelvox</title></item>",
         "item without a version: malformed: its version is missing or not a version"},
    };
    for (const auto& c : cases) {
        const auto read = UpdateFeed::read(feed(c.item), QStringLiteral("56"), QStringLiteral("x86_64"));
        // An unusable item does not make the feed unreadable, so the result is still ok and the
        // reason has to be looked up in skipped.
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        EXPECT_FALSE(read.value().newest.has_value()) << c.reason;
        EXPECT_EQ(read.value().skipped, QStringList{QString::fromUtf8(c.reason)});
    }
}

TEST(UpdateFeed, AcceptsOnlyHttpsPagesAndTakesTheVersionWhenNothingElseIsShown) {
    QByteArray plain = item("57");
    // QByteArray::replace() changes nothing when the text is not found, so these strings must
    // match what item() writes.
    plain.replace("<qv:shortVersionString>v57</qv:shortVersionString>", "");
    plain.replace("https://quelvox.example/releases/57", "javascript:alert(1)");
    const auto read = UpdateFeed::read(feed(plain, "http://quelvox.example/download"), QStringLiteral("56"),
                                       QStringLiteral("x86_64"));
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(read.value().newest.has_value());
    // Falls back to the plain version: "57", where item() would have shown "v57".
    EXPECT_EQ(read.value().newest->displayVersion, QStringLiteral("57"));
    // A page that is not https is dropped and the release is still offered, whereas an archive
    // address that is not https rules out the whole item.
    EXPECT_TRUE(read.value().newest->link.isEmpty());
    EXPECT_TRUE(read.value().link.isEmpty());
}

TEST(UpdateFeed, RefusesWhatIsNoFeed) {
    // The last row has a proper rss root and a channel, so its document type is the only ground
    // for refusal. Empty input counts as not XML, not as an empty feed.
    const struct {
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"", "not XML"},
        {"<rss version=\"2.0\"><channel><item>", "not XML"},
        {"<html><body>Moved</body></html>", "not an RSS 2.0 feed"},
        {"<rss version=\"0.91\"><channel/></rss>", "not an RSS 2.0 feed"},
        {"<rss version=\"2.0\"></rss>", "the feed has no channel"},
        {"<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">]><rss version=\"2.0\"><channel/></rss>",
         "the feed declares a document type"},
    };
    for (const auto& c : cases) {
        const auto read = UpdateFeed::read(c.bytes, QStringLiteral("56"), QStringLiteral("x86_64"));
        ASSERT_FALSE(read.ok()) << c.bytes.constData();
        // Only the beginning is compared, which leaves room for the parser's own details after
        // "not XML".
        EXPECT_TRUE(read.error().startsWith(QString::fromLatin1(c.why))) << read.error().toStdString();
    }
}

}  // namespace
