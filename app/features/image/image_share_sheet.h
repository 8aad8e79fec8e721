#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QRect>
#include <QString>

class QWidget;

namespace ImageStudio {

// Hands one file to the system so the user can keep or send it. Completes when the user is
// done, also when they dismissed it; fails when the file could not be handed over.
class ImageShareSheet
{
public:
    struct File
    {
        QByteArray bytes;
        QString fileName;
        QString contentType;
        QString title;
        // Where the sheet points from, in global coordinates.
        QRect anchor;
    };

    virtual ~ImageShareSheet() = default;
    virtual QCoro::Task<> share(QWidget *context, File file) = 0;
};

// The Linux form: the awaited save dialog titled with the file name and proposing it, filtered
// by its content type; the bytes are written atomically. A cancel does nothing.
class SaveDialogShareSheet : public ImageShareSheet
{
public:
    QCoro::Task<> share(QWidget *context, File file) override;
    // The dialog's type filter for a content type ("PNG image (*.png)").
    static QString nameFilterFor(const QString &contentType, const QString &fileName);
};

// What an exported file may be called on disk: the text after the last "/" or "\", control
// characters replaced, leading dots dropped; "icon-maker.<format>" when nothing is left.
QString safeExportFileName(const QString &name, const QString &format);

} // namespace ImageStudio
