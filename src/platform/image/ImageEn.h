#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Filters of Resample; the program uses the fast linear one only.
enum TResampleFilter { rfFastLinear = 9 };

class TImageEn;

// Reading and writing files. Failures raise Exception (platform/ui/sysutils/SysUtils.h)
// with a readable text, PictureRefused (platform/image/PictureFile.h) for a
// picture too costly to decode, and leave the picture held before unchanged.
class TImageEnIO
{
public:
    explicit TImageEnIO(TImageEn &image) : m_image(image) {}

    // JPEG or BMP, told apart by the file's content.
    void LoadFromFile(const QString &path);
    // For a picture that will be fitted into fitBox: a JPEG may come out
    // smaller (never below twice its fitted size) when that decodes faster.
    // FileWidth/FileHeight keep the stored size.
    void LoadFromFileForSize(const QString &path, QSize fitBox);
    // BMP (24-bit) for ".bmp", JPEG (quality 80) for ".jpg" or ".jpeg",
    // whatever the letter case; the file is replaced only once written whole.
    void SaveToFile(const QString &path);

    // The size of the picture as the loaded file stores it.
    int FileWidth() const { return m_fileSize.width(); }
    int FileHeight() const { return m_fileSize.height(); }

private:
    TImageEn &m_image;
    QSize m_fileSize;
};

class TImageEnProc
{
public:
    explicit TImageEnProc(TImageEn &image) : m_image(image) {}

    // -1 for one side derives it from the other (see ResampleSize).
    void Resample(int newWidth, int newHeight, TResampleFilter filter);

private:
    TImageEn &m_image;
};

// The image component: one picture with its reader, writer and processor.
class TImageEn
{
public:
    TImageEn() : m_io(*this), m_proc(*this) {}
    TImageEn(const TImageEn &) = delete;
    TImageEn &operator=(const TImageEn &) = delete;

    TImageEnIO *GetImageEnIO() { return &m_io; }
    TImageEnProc *GetImageEnProc() { return &m_proc; }

    // The picture held (null before a successful load).
    const QImage &GetBitmap() const { return m_bitmap; }
    void SetBitmap(const QImage &picture) { m_bitmap = picture; }
    int Width() const { return m_bitmap.width(); }
    int Height() const { return m_bitmap.height(); }

private:
    QImage m_bitmap;
    TImageEnIO m_io;
    TImageEnProc m_proc;
};

// The picture size the file's header declares, nothing when the header does
// not parse. It does not tell whether the picture decodes: trust it only for a
// file that a decode has vouched for since it was last written.
std::optional<QSize> PictureSizeFromHeader(const QString &path);
