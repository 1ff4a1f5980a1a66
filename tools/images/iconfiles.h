#ifndef ICONFILES_H
#define ICONFILES_H

#include <QByteArray>
#include <QImage>
#include <QList>

// Icon containers written by hand, so the build needs no image-format plugin for them.
// Both formats hold the images as PNG data; each image must be square, 256 pixels at the most.
QByteArray icnsFile(const QList<QImage>& images);
QByteArray icoFile(const QList<QImage>& images);

// The one-line resource script that attaches the Windows icon.
QByteArray iconResourceScript();

#endif // ICONFILES_H
