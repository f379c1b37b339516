// The comparison behind the stored pictures: edges drawn a pixel off are the
// same picture, a changed word is not, and what differs by design is left out.
// A stored picture or text names where it differs, and the writing mode
// rewrites only what differs.

#include "pictures/stored_pictures.h"
#include "stored_files.h"
#include "temp_dir.h"

#include <QFile>

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Draws the word on a fixed white canvas of 200 by 80, so two calls differ only by the text or by
// the point passed in. The point is the left end of the text's baseline, not its top corner, so
// with the default the letters stand above y = 40.
QImage picture(const QString &text, QPoint at = {20, 40})
{
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // A size in pixels, unlike one in points, does not depend on the screen's resolution.
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(at, text);
    return image;
}

TEST(StoredPictureComparison, sameDrawing_orShiftedByAPixel_isTheSamePicture)
{
    EXPECT_EQ(comparePictures(picture(QStringLiteral("ВОЙТИ")), picture(QStringLiteral("ВОЙТИ")), {}).differing, 0);
    // Antialiased edges change their values when the word moves from x = 20 to 21, so this asks
    // for a count within the tolerance, not for zero.
    const int shifted =
        comparePictures(picture(QStringLiteral("ВОЙТИ")), picture(QStringLiteral("ВОЙТИ"), {21, 40}), {}).differing;
    EXPECT_LE(shifted, PictureTolerance().pixels);
}

TEST(StoredPictureComparison, anotherWord_orSize_isAnotherPicture)
{
    // The words differ in one letter out of five, so the tolerance has to stay below what a single
    // changed letter adds.
    const int word = comparePictures(picture(QStringLiteral("ВОЙТИ")), picture(QStringLiteral("ВЫЙТИ")), {}).differing;
    EXPECT_GT(word, PictureTolerance().pixels);
    // One column narrower and otherwise the same pixels: a difference in size alone must exceed
    // the tolerance.
    const QImage smaller = picture(QStringLiteral("ВОЙТИ")).copy(0, 0, 199, 80);
    EXPECT_GT(comparePictures(picture(QStringLiteral("ВОЙТИ")), smaller, {}).differing, PictureTolerance().pixels);
}

TEST(StoredPictureComparison, aPlaceLeftOut_isNotCompared)
{
    const QImage a = picture(QStringLiteral("ab12-cd34"));
    const QImage b = picture(QStringLiteral("ef56-gh78"));
    // Shows first that the two texts do differ, or the zero below would prove nothing about the
    // rectangle left out.
    EXPECT_GT(comparePictures(a, b, {}).differing, PictureTolerance().pixels);
    EXPECT_EQ(comparePictures(a, b, {QRect(0, 0, 200, 80)}).differing, 0);
}

// The two fills are 14 apart in green (A9 to 9B) and 15 in blue (F4 to E5), which is near enough
// to match pixel by pixel. Only a separate count of shades can notice that the whole area has
// moved.
TEST(StoredPictureComparison, aColourMovedToANearShadeOverAnArea_differsWhereShadesAreCounted)
{
    QImage light(200, 80, QImage::Format_RGB32);
    light.fill(QColor(0xFF03A9F4));
    QImage shade = light;
    shade.fill(QColor(0xFF039BE5));
    const PictureComparison c = comparePictures(light, shade, {});
    EXPECT_TRUE(c.agrees(PictureTolerance{}));
    EXPECT_EQ(c.shaded, 0) << "no shade counted where none is asked";
    // The step of 15 lies between the two limits: under channel 24, so no pixel differs, and over
    // shade 8, so each pixel counts as shaded. That gives 16000 shaded pixels against the 400
    // allowed.
    const PictureTolerance screens{.channel = 24, .pixels = 4, .shade = 8, .shadedPixels = 400};
    const PictureComparison counted = comparePictures(light, shade, {}, screens);
    EXPECT_FALSE(counted.agrees(screens));
    EXPECT_EQ(counted.differing, 0) << "each pixel has a near match";
    EXPECT_EQ(counted.shaded, 200 * 80);
    EXPECT_EQ(counted.shadedWhere, QRect(0, 0, 200, 80));
}

TEST(StoredPictureComparison, aCompactPicture_isItsOwnCompactForm_atTheReadmeWidth)
{
    const QImage wide = picture(QStringLiteral("ВОЙТИ")).scaled(1000, 400);
    const QImage compact = storedCompact(wide);
    EXPECT_EQ(compact.width(), 800);
    // Compacting a second time must change nothing, or a stored compact picture would never equal
    // a fresh compact of itself.
    EXPECT_EQ(storedCompact(compact), compact);
}

class StoredFilesTest : public TempDirTest {
protected:
    // Each case sets the writing mode itself; scripts/pictures runs these
    // with it set, so it is put aside and given back.
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A null array records that the variable was not set at all, which TearDown needs to tell
        // from a value to put back.
        m_writing = qgetenv("VELLMORA_WRITE_PICTURES");
        qunsetenv("VELLMORA_WRITE_PICTURES");
    }
    void TearDown() override
    {
        if (m_writing.isNull())
            qunsetenv("VELLMORA_WRITE_PICTURES");
        else
            qputenv("VELLMORA_WRITE_PICTURES", m_writing);
        TempDirTest::TearDown();
    }
    static QByteArray bytes(const QString &file)
    {
        // A file that cannot be opened reads as empty, so a missing file shows up as a failed
        // comparison of contents.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString read(const QString &file) { return QString::fromUtf8(bytes(file)); }

private:
    QByteArray m_writing;
};

TEST_F(StoredFilesTest, aText_namesItsFirstDifferingLineWithBothVersions_andIsRewrittenOnlyWhenWriting)
{
    const QString file = path(QStringLiteral("form.txt"));
    // Without the writing mode, a missing file is a failure with a message; an empty string means
    // agreement.
    EXPECT_TRUE(checkStoredText(file, QStringLiteral("x\n")).contains(QStringLiteral("no stored text")));
    qputenv("VELLMORA_WRITE_PICTURES", "1");
    EXPECT_EQ(checkStoredText(file, QStringLiteral("при\nсдаче\n")), QString());
    EXPECT_EQ(read(file), QStringLiteral("при\nсдаче\n"));
    qunsetenv("VELLMORA_WRITE_PICTURES");

    EXPECT_EQ(checkStoredText(file, QStringLiteral("при\nсдаче\n")), QString());
    const QString failure = checkStoredText(file, QStringLiteral("при\nприеме\n"));
    EXPECT_TRUE(failure.contains(QStringLiteral("line 2"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("«сдаче»"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("«приеме»"))) << failure.toStdString();
    // A failed comparison leaves the stored text as it was.
    EXPECT_EQ(read(file), QStringLiteral("при\nсдаче\n"));
}

TEST_F(StoredFilesTest, aPicture_namesWhereItDiffers_andIsRewrittenOnlyWhenItDiffers)
{
    const QString file = path(QStringLiteral("page.png"));
    const QImage page = picture(QStringLiteral("ВОЙТИ"));
    qputenv("VELLMORA_WRITE_PICTURES", "1");
    // Stops the test here on failure, since the steps below all need the stored file.
    ASSERT_EQ(checkStoredPicture(file, page, {}, path(QStringLiteral("differences"))), QString());
    const QByteArray written = bytes(file);
    // A shot a pixel off is the same picture: the file stays as it is.
    EXPECT_EQ(checkStoredPicture(file, picture(QStringLiteral("ВОЙТИ"), {21, 40}), {}, path(QStringLiteral("d"))), QString());
    // Compares the bytes of the file, not the decoded pictures, so even a rewrite that looks the
    // same to the tolerance would be caught.
    EXPECT_EQ(bytes(file), written);
    qunsetenv("VELLMORA_WRITE_PICTURES");

    EXPECT_EQ(checkStoredPicture(file, page, {}, path(QStringLiteral("differences"))), QString());
    const QString failure = checkStoredPicture(file, picture(QStringLiteral("ВЫЙТИ")), {}, path(QStringLiteral("differences")));
    // Named by the file and the bounds of the differing letters, inside the word's line.
    const QRect where = comparePictures(page, picture(QStringLiteral("ВЫЙТИ")), {}).where;
    // The rectangle spans x 20-119 and y 20-44, around the baseline at 40. A null rectangle is not
    // contained in it, so this also fails if no difference was located.
    EXPECT_TRUE(QRect(20, 20, 100, 25).contains(where)) << where.x() << "," << where.y();
    EXPECT_TRUE(failure.contains(file)) << failure.toStdString();
    // QRect's right and bottom are the last pixels inside it, so the ranges in the message include
    // both ends.
    EXPECT_TRUE(failure.contains(QStringLiteral("within x %1-%2, y %3-%4")
                                     .arg(where.left())
                                     .arg(where.right())
                                     .arg(where.top())
                                     .arg(where.bottom())))
        << failure.toStdString();
    // The marked copy takes its name from the stored file, page.png, and lands in the folder given
    // as the last argument.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("differences/page-marked.png"))));
}

} // namespace
} // namespace vm::test
