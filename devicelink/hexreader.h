#pragma once
// Parses Intel HEX text line by line into a HexImage.
#include <QByteArray>

class HexImage;
class QIODevice;

class HexReader
{
public:
    explicit HexReader(HexImage *image)
        : m_image(image)
    {}

    // True when every line was accepted; stops at the first line that is not. The image is
    // not cleared first.
    bool readAll(QIODevice *device);
    bool parseLine(const QByteArray &line);

private:
    bool parse(const char *line, qsizetype size);

    HexImage *m_image;
};
