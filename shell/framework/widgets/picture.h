#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace fw {

// A raster picture with its transparent colour: a colour set explicitly, or else the colour of the
// picture's bottom-left pixel. Copying a picture copies its pixels and its transparent colour.
class Picture
{
public:
    Picture() = default;
    explicit Picture(QImage image);

    // A new white bitmap in the display's pixel format.
    static Picture blank(int width, int height);

    const QImage& image() const { return m_image; }
    // The pixels to draw on, no longer shared with copies of the picture.
    QImage& pixels()
    {
        m_image.detach();
        return m_image;
    }

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    bool isEmpty() const { return m_image.isNull(); }

    void setTransparentColor(QRgb color) { m_transparentColor = color; }
    // The transparent colour in effect (opaque RGB).
    QRgb transparentColor() const;

    // Loads a Windows bitmap file. Throws fw::Error "Cannot open file ...", "Bitmap image is not valid"
    // or "Bitmap image is too large ..."; on failure the picture is unchanged.
    void loadFromFile(const QString& path);
    // Loads from embedded resources or any format Qt reads (for built-in artwork).
    static Picture fromResource(const QString& resourcePath);
    // Saves as a Windows bitmap (24 bits per pixel) whatever the file name's extension. Throws
    // fw::Error "Cannot create file ..." or "Stream write error"; a failed save loses nothing.
    void saveToFile(const QString& path) const;

    // Windows bitmap encoding and decoding, as used by loadFromFile/saveToFile. Encoding gives 24 bits
    // per pixel at 96 dpi through Qt's bitmap writer (nothing for an empty picture). Decoding gives
    // Format_RGB32 and throws the errors of loadFromFile that concern the content (see BitmapDecoder).
    static QByteArray encodeBitmap(const QImage& image);
    static QImage decodeBitmap(const QByteArray& data);

    // The picture with every pixel of its transparent colour made fully transparent.
    QImage withTransparency() const;

private:
    QImage m_image;
    std::optional<QRgb> m_transparentColor;
};

} // namespace fw
