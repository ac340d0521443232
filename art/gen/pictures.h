#pragma once

#include <QImage>
#include <QString>

// The pictures embedded in the program, each at its exact size.
namespace artgen {

QImage framePicture();              // 660 x 440, white inside a soft grey-green edge
QImage portrait();                  // 330 x 255 sample portrait, no pure white
QImage splashPhoto();               // 240 x 180 framed party photograph
QImage splashSample(int which);     // 115 x 85, which = 1..4
QImage programIcon(int size = 256); // size x size
QImage logo();                      // 200 x 100

// Picture buttons on pure white, which is their see-through colour.
QImage arrowButton(bool right); // 72 x 88
QImage shotButton();            // 96 x 104
QImage cameraButton();          // 80 x 80
QImage powerButton();           // 88 x 80
QImage printerButton();         // 88 x 88
QImage backButton();            // 96 x 104

// Glyph bitmaps 32 x 16: a normal and a greyed icon side by side on a see-through background colour.
enum class Glyph
{
    Help,
    Picture,
    Save
};
QImage glyph(Glyph which);

// Writes every picture as PNG into `dir`.
bool writePictures(const QString& dir, QString* error);

// The desktop's program icons, <size>x<size>/apps/framebooth.png below `dir` for every usual size.
bool writeIcons(const QString& dir, QString* error);

} // namespace artgen
