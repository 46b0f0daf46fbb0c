// Build-time tool: turns a PNG into the raw premultiplied ARGB32 pixels the
// window icon is made from, so that the program decodes no image at start.
//   icon_pixels <in.png> <size> <out.argb>
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <in.png> <size> <out.argb>\n", argv[0]);
        return 2;
    }
    const int size = QByteArray(argv[2]).toInt();
    const QImage image = QImage(QString::fromLocal8Bit(argv[1]))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.width() != size || image.height() != size) {
        std::fprintf(stderr, "%s: %s is not %d x %d\n", argv[0], argv[1], size, size);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    const auto bytes = static_cast<qint64>(image.sizeInBytes());
    return out.write(reinterpret_cast<const char*>(image.constBits()), bytes) == bytes ? 0 : 1;
}
