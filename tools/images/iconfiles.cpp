/*
 * Builds macOS icns and Windows ico containers in memory, each image stored as PNG data. Each
 * writer encodes every image once and derives its lengths or offsets from the encoded sizes. Icns
 * writes all elements before the header, so the total length is known. Ico writes the directory
 * and the data side by side and joins them.
 */
#include "iconfiles.h"

#include <QBuffer>
#include <QDataStream>

namespace {

QByteArray pngData(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The results are not checked; an image that fails to encode yields empty data.
    image.save(&buffer, "PNG");
    return data;
}

// The icns element type that holds PNG data of this many pixels a side.
QByteArray icnsType(int size)
{
    switch (size) {
    case 16:
        return "icp4";
    case 32:
        return "icp5";
    case 64:
        return "icp6";
    case 128:
        return "ic07";
    default:
        // Any other side, such as the 256 that main passes, is given this type.
        return "ic08";
    }
}

} // namespace

QByteArray icnsFile(const QList<QImage>& images)
{
    QByteArray elements;
    QDataStream out(&elements, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    for (const QImage& image : images) {
        const QByteArray png = pngData(image);
        out.writeRawData(icnsType(image.width()).constData(), 4);
        // The element length counts its 4-byte type and 4-byte length as well as the PNG data.
        out << quint32(8 + png.size());
        out.writeRawData(png.constData(), png.size());
    }

    QByteArray file;
    QDataStream header(&file, QIODevice::WriteOnly);
    header.setByteOrder(QDataStream::BigEndian);
    header.writeRawData("icns", 4);
    // The total length includes the 8-byte header itself.
    header << quint32(8 + elements.size());
    return file + elements;
}

QByteArray icoFile(const QList<QImage>& images)
{
    constexpr int headerSize = 6;
    constexpr int entrySize = 16;
    QByteArray directory;
    QByteArray content;
    QDataStream out(&directory, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The ico directory header: reserved 0, type 1 for an icon, then the image count.
    out << quint16(0) << quint16(1) << quint16(images.size());
    // Image data starts after the header and all entries; for four images, 6 + 16 * 4 = 70.
    quint32 offset = headerSize + entrySize * images.size();
    for (const QImage& image : images) {
        const QByteArray png = pngData(image);
        // A side of 256 is written as 0.
        out << quint8(image.width() % 256) << quint8(image.height() % 256) << quint8(0) << quint8(0);
        // One plane, 32 bits per pixel, then the PNG byte size and its offset from the start of
        // the file.
        out << quint16(1) << quint16(32) << quint32(png.size()) << offset;
        offset += png.size();
        content += png;
    }
    return directory + content;
}

QByteArray iconResourceScript()
{
    return "IDI_ICON1               ICON    DISCARDABLE    \"appicon.ico\"\n";
}
