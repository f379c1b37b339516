// The comparison behind the stored pictures: edges drawn a pixel off are the
// same picture, a changed word is not, and what differs by design is left out.

#include "pictures/stored_pictures.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

QImage picture(const QString &text, QPoint at = {20, 40})
{
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(at, text);
    return image;
}

TEST(StoredPictureComparison, sameDrawing_orShiftedByAPixel_isTheSamePicture)
{
    EXPECT_EQ(comparePictures(picture(QStringLiteral("ВОЙТИ")), picture(QStringLiteral("ВОЙТИ")), {}).differing, 0);
    const int shifted =
        comparePictures(picture(QStringLiteral("ВОЙТИ")), picture(QStringLiteral("ВОЙТИ"), {21, 40}), {}).differing;
    EXPECT_LE(shifted, PictureTolerance().pixels);
}

TEST(StoredPictureComparison, anotherWord_orSize_isAnotherPicture)
{
    const int word = comparePictures(picture(QStringLiteral("ВОЙТИ")), picture(QStringLiteral("ВЫЙТИ")), {}).differing;
    EXPECT_GT(word, PictureTolerance().pixels);
    const QImage smaller = picture(QStringLiteral("ВОЙТИ")).copy(0, 0, 199, 80);
    EXPECT_GT(comparePictures(picture(QStringLiteral("ВОЙТИ")), smaller, {}).differing, PictureTolerance().pixels);
}

TEST(StoredPictureComparison, aPlaceLeftOut_isNotCompared)
{
    const QImage a = picture(QStringLiteral("ab12-cd34"));
    const QImage b = picture(QStringLiteral("ef56-gh78"));
    EXPECT_GT(comparePictures(a, b, {}).differing, PictureTolerance().pixels);
    EXPECT_EQ(comparePictures(a, b, {QRect(0, 0, 200, 80)}).differing, 0);
}

} // namespace
} // namespace vm::test
