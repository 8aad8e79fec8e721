/*
 * Pins down how ImageDiskCacheKey reduces a URL to an identity text and derives a file name from
 * it. Two URLs share a cache entry exactly when their identities match, so each table row fixes
 * one rule of the reduction: what is dropped, what is reordered and what has to stay. The last two
 * tests tie the file name, equality and hash to that identity. Changing an expected identity also
 * changes the file name, so files stored under the old name would no longer be found.
 */
#include "core/images/image_disk_cache_key.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Qt::StringLiterals;

class TestImageDiskCacheKey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identity_data();
    void identity();
    void stripImageExtension_data();
    void stripImageExtension();
    void fileNameIsHashOfIdentity();
    void keysOfOnePictureAreEqual();
};

// Rows that expect shared are different spellings of one picture; the others each isolate a single
// rule.
void TestImageDiskCacheKey::identity_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("identity");

    const QString shared = u"https://cdn.example.com/img/a?a=1&b=2"_s;
    // Traced through: .png goes from the path, session=abc and #top are dropped, and b=2&a=1 is
    // sorted to a=1&b=2.
    QTest::newRow("session value, order, fragment")
        << u"https://cdn.example.com/img/a.png?session=abc&b=2&a=1#top"_s << shared;
    QTest::newRow("session in capitals, other extension")
        << u"https://cdn.example.com/img/a.webp?a=1&SESSION=xyz&b=2"_s << shared;
    QTest::newRow("no extension") << u"https://cdn.example.com/img/a?b=2&a=1"_s << shared;
    QTest::newRow("surrounding white space")
        << u"  https://cdn.example.com/img/a.png?a=1&b=2\n"_s << shared;
    QTest::newRow("several sessions") << u"https://cdn.example.com/img/a.png?Session=1&a=1&"
                                         u"session=2&b=2"_s
                                      << shared;

    QTest::newRow("repeated values ordered")
        << u"https://h.test/p?t=2&t=1"_s << u"https://h.test/p?t=1&t=2"_s;
    // Parameters are sorted by name and then by value: s comes before t, and the two t values
    // follow as a, b.
    QTest::newRow("repeated values keep position by name")
        << u"https://h.test/p?t=b&s=1&t=a"_s << u"https://h.test/p?s=1&t=a&t=b"_s;
    // Capital letters have lower code units than small ones, so B comes before a and b.
    QTest::newRow("names in code-unit order")
        << u"https://h.test/p?b=1&a=3&B=2"_s << u"https://h.test/p?B=2&a=3&b=1"_s;

    // A URL that parses keeps its question mark even when no parameter is left, so dropping the
    // session gives the same text as having had no query.
    QTest::newRow("question mark stays")
        << u"https://h.test/img/a.png?session=1"_s << u"https://h.test/img/a?"_s;
    QTest::newRow("question mark without query")
        << u"https://h.test/img/a.JPG"_s << u"https://h.test/img/a?"_s;
    QTest::newRow("empty fragment") << u"https://h.test/img/a.png#"_s << u"https://h.test/img/a?"_s;

    // Only a dot after the last slash can start an extension; the one in v1.2 belongs to a folder.
    QTest::newRow("dot before last slash")
        << u"https://h.test/v1.2/image"_s << u"https://h.test/v1.2/image?"_s;
    QTest::newRow("directory with extension")
        << u"https://h.test/img.png/"_s << u"https://h.test/img.png/?"_s;
    QTest::newRow("other extension kept")
        << u"https://h.test/files/a.tar"_s << u"https://h.test/files/a.tar?"_s;
    QTest::newRow("trailing dot kept")
        << u"https://h.test/files/a."_s << u"https://h.test/files/a.?"_s;
    QTest::newRow("extension only in query")
        << u"https://h.test/a?file=b.png"_s << u"https://h.test/a?file=b.png"_s;

    // A port is dropped only when it is the default of its scheme, 443 for https and 80 for http.
    // Scheme and host become lower case.
    QTest::newRow("scheme, host, default port")
        << u"HTTPS://CDN.Example.COM:443/a.png"_s << u"https://cdn.example.com/a?"_s;
    QTest::newRow("http default port") << u"http://h.test:80/a.gif"_s << u"http://h.test/a?"_s;
    QTest::newRow("other port kept") << u"http://h.test:8080/a.gif"_s << u"http://h.test:8080/a?"_s;
    QTest::newRow("dot segments") << u"https://h.test/x/../img/./a.png"_s
                                  << u"https://h.test/img/a?"_s;

    // Values are decoded and then written again in form encoding, so a plus, %20 and a raw space
    // all mean a space and come out as a plus. A real plus has to stay %2B or it would turn into a
    // space.
    QTest::newRow("space as plus")
        << u"https://h.test/a?q=hello+world"_s << u"https://h.test/a?q=hello+world"_s;
    QTest::newRow("space escaped")
        << u"https://h.test/a?q=hello%20world"_s << u"https://h.test/a?q=hello+world"_s;
    QTest::newRow("space raw") << u"https://h.test/a?q=hello world"_s
                               << u"https://h.test/a?q=hello+world"_s;
    QTest::newRow("escaped plus stays")
        << u"https://h.test/a?q=a%2Bb"_s << u"https://h.test/a?q=a%2Bb"_s;
    // Only the first equals sign separates name from value; the second belongs to the value and
    // becomes %3D.
    QTest::newRow("reserved characters escaped")
        << u"https://h.test/a?x=a/b*c&y=1=2"_s << u"https://h.test/a?x=a%2Fb%2Ac&y=1%3D2"_s;
    QTest::newRow("unicode escaped")
        << u"https://h.test/a?y=\u00e9"_s << u"https://h.test/a?y=%C3%A9"_s;
    // Escapes are rewritten in capitals, and %7e becomes a plain tilde because that character
    // needs no escape.
    QTest::newRow("lower-case escapes")
        << u"https://h.test/a?y=%c3%a9&z=%7e"_s << u"https://h.test/a?y=%C3%A9&z=~"_s;
    // A missing value and an empty one are treated alike, so x= is written as x.
    QTest::newRow("empty values by name alone")
        << u"https://h.test/a?flag&x=&y=1"_s << u"https://h.test/a?flag&x&y=1"_s;
    QTest::newRow("empty parts skipped")
        << u"https://h.test/a?&&y=1&"_s << u"https://h.test/a?y=1"_s;

    QTest::newRow("relative reference")
        << u"/api/files/a.png?v=2&session=9"_s << u"/api/files/a?v=2"_s;
    QTest::newRow("scheme-relative reference")
        << u"//Cdn.Test/a.svg?b=1"_s << u"//cdn.test/a?b=1"_s;

    // When the URL can't be parsed, the key falls back to plain text: cut at the first question
    // mark or hash sign, then strip the extension. No question mark is added, and the parameters
    // are lost instead of sorted.
    QTest::newRow("unparsable: fragment then query")
        << u"http://[::1/img/a.png?b=2&a=1#top"_s << u"http://[::1/img/a"_s;
    // The hash sign comes first here, so the cut falls there and the later question mark has no
    // effect.
    QTest::newRow("unparsable: query inside fragment")
        << u"http://[::1/img/a.png#x?y"_s << u"http://[::1/img/a"_s;
    QTest::newRow("unparsable: broken escape")
        << u"https://h.test/%zz/a.webp?session=1"_s << u"https://h.test/%zz/a"_s;
    // White space is trimmed in the fallback too, and .tar stays because it is not an image
    // extension.
    QTest::newRow("unparsable: port out of range")
        << u" http://h.test:99999/a.tar?x=1 "_s << u"http://h.test:99999/a.tar"_s;
}

void TestImageDiskCacheKey::identity()
{
    QFETCH(QString, url);
    QFETCH(QString, identity);

    QCOMPARE(ImageDiskCacheKey::fromUrl(url).identity(), identity);
}

void TestImageDiskCacheKey::stripImageExtension_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");

    // Each listed extension is tried in lower and upper case, since the match must ignore case.
    for (const QString &extension : {u"avif"_s,
                                     u"bmp"_s,
                                     u"gif"_s,
                                     u"heic"_s,
                                     u"heif"_s,
                                     u"jpeg"_s,
                                     u"jpg"_s,
                                     u"png"_s,
                                     u"svg"_s,
                                     u"webp"_s}) {
        QTest::addRow("%s", qPrintable(extension)) << u"/a/b."_s + extension << u"/a/b"_s;
        QTest::addRow("%s upper", qPrintable(extension))
            << u"/a/b."_s + extension.toUpper() << u"/a/b"_s;
    }
    // One call removes one extension, so b.png.png keeps its inner .png.
    QTest::newRow("only the last dot") << u"/a/b.png.png"_s << u"/a/b.png"_s;
    QTest::newRow("tiff is not listed") << u"/a/b.tiff"_s << u"/a/b.tiff"_s;
    QTest::newRow("dot in a folder") << u"/a.png/b"_s << u"/a.png/b"_s;
    QTest::newRow("last character") << u"/a/b."_s << u"/a/b."_s;
    QTest::newRow("no slash") << u"b.svg"_s << u"b"_s;
    // The name may consist of the extension alone, which leaves just the folder.
    QTest::newRow("hidden file") << u"/a/.png"_s << u"/a/"_s;
}

void TestImageDiskCacheKey::stripImageExtension()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);

    QCOMPARE(ImageDiskCacheKey::stripImageExtension(text), stripped);
}

// The hash is taken over the UTF-8 bytes of the identity, not of the URL passed in. SHA-256 gives
// 32 bytes, hence 64 hexadecimal digits, and these must be in lower case.
void TestImageDiskCacheKey::fileNameIsHashOfIdentity()
{
    const ImageDiskCacheKey key = ImageDiskCacheKey::fromUrl(u"https://h.test/\u00e9.png?b=1"_s);

    QCOMPARE(key.identity(), u"https://h.test/%C3%A9?b=1"_s);
    QCOMPARE(
        key.fileName(),
        QString::fromLatin1(
            QCryptographicHash::hash(key.identity().toUtf8(), QCryptographicHash::Sha256).toHex()));
    QCOMPARE(key.fileName().size(), 64);
    QCOMPARE(key.fileName(), key.fileName().toLower());
}

void TestImageDiskCacheKey::keysOfOnePictureAreEqual()
{
    const ImageDiskCacheKey a = ImageDiskCacheKey::fromUrl(u"https://h.test/a.png?session=1"_s);
    const ImageDiskCacheKey b = ImageDiskCacheKey::fromUrl(u"https://h.test/a.webp?session=2"_s);
    const ImageDiskCacheKey other = ImageDiskCacheKey::fromUrl(u"https://h.test/b.png"_s);

    QVERIFY(a == b);
    QCOMPARE(a.fileName(), b.fileName());
    QCOMPARE(qHash(a, 7), qHash(b, 7));
    QVERIFY(!(a == other));
    QVERIFY(a.fileName() != other.fileName());
}

// Keys are computed from text alone, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestImageDiskCacheKey)
#include "tst_image_disk_cache_key.moc"
