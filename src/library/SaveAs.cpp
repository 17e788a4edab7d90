#include "app/Unit1.h"

#include "library/FileSelection.h"
#include "platform/image/ImageEn.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ListView.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSaveFile>

#include <optional>

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

// The framework's ChangeFileExt: the name part's text from its last "." is
// replaced, or the extension appended when the name has no ".".
QString ChangeFileExt(const QString &fileName, const QString &extension)
{
    const qsizetype nameStart = fileName.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot >= nameStart ? fileName.left(dot) : fileName) + extension;
}

QString LastThreeLower(const QString &text)
{
    return text.right(3).toLower();
}

int FilterIndex(const QFileDialog &dialog)
{
    return int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
}

QString FileNameOf(const QFileDialog &dialog)
{
    return dialog.selectedFiles().value(0);
}

// The dialog's folder model watches the folder it shows from a thread of its
// own, which keeps reading a busy folder over and over; it only needs to while
// the dialog is on screen.
void WatchShownFolder(QFileDialog &dialog, bool watch)
{
    if (auto *model = dialog.findChild<QFileSystemModel *>())
        model->setOption(QFileSystemModel::DontWatchForChanges, !watch);
}

bool Execute(QFileDialog &dialog)
{
    WatchShownFolder(dialog, true);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    WatchShownFolder(dialog, false);
    return accepted && !FileNameOf(dialog).isEmpty();
}

void ShowSaveFailure(const QString &target, const QString &reason)
{
    MessageBox(QStringLiteral("\"%1\" could not be saved:\n%2").arg(target, reason), QStringLiteral("Wrong"),
               MB_OK | MB_ICONEXCLAMATION);
}

// Asked here, once, about the file that will be written: the dialog itself
// would ask about the name typed, which the filter's extension may change.
bool MayWrite(const QString &target)
{
    if (!QFileInfo(target).isFile())
        return true;
    return MessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target),
                      QStringLiteral("Confirm Save As"), MB_YESNO | MB_ICONEXCLAMATION)
           == IDYES;
}

// The dialog shown until the user cancels it or accepts the file that will be
// written; a No to replacing that file returns to the dialog, name kept.
template <class TargetOf>
std::optional<QString> ChooseTarget(QFileDialog &dialog, TargetOf targetOf)
{
    while (Execute(dialog)) {
        const QString target = targetOf(dialog);
        dialog.selectFile(target);
        if (MayWrite(target))
            return target;
    }
    return std::nullopt;
}

// A byte copy written beside the target and renamed over it once whole, so a
// failed copy leaves no half-written target.
void CopyFile(const QString &source, const QString &target)
{
    QFile input;
    if (!OpenForReading(input, source)) {
        ShowSaveFailure(target, input.errorString());
        return;
    }
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly)) {
        ShowSaveFailure(target, output.errorString());
        return;
    }
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kCopyChunk);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            output.cancelWriting();
            ShowSaveFailure(target, input.errorString());
            return;
        }
        if (output.write(chunk) != chunk.size())
            break;
    }
    if (!output.commit())
        ShowSaveFailure(target, output.errorString());
}

void ConvertPicture(const QString &source, const QString &target)
{
    TImageEn image;
    try {
        image.GetImageEnIO()->LoadFromFile(source);
        image.GetImageEnIO()->SaveToFile(target);
    } catch (const Exception &failure) {
        ShowSaveFailure(target, failure.Message());
    }
}

// A video keeps its own container's extension: an ASF file named ".avi"
// would mislead every player.
void SaveVideoAs(QFileDialog &dialog, const QString &source, const QString &kind)
{
    dialog.setNameFilters({QStringLiteral("*.") + kind});
    const std::optional<QString> target = ChooseTarget(dialog, [&kind](const QFileDialog &shown) {
        return ChangeFileExt(FileNameOf(shown), QLatin1Char('.') + kind);
    });
    if (target)
        CopyFile(source, *target);
}

// The filter decides the type, whatever extension was typed.
void SavePictureAs(QFileDialog &dialog, const QString &source, const QString &kind)
{
    const std::optional<QString> chosen = ChooseTarget(dialog, [](const QFileDialog &shown) {
        const QString typed = FileNameOf(shown);
        if (FilterIndex(shown) == 1)
            return ChangeFileExt(typed, QStringLiteral(".jpg"));
        if (FilterIndex(shown) == 2)
            return ChangeFileExt(typed, QStringLiteral(".bmp"));
        return typed;
    });
    if (!chosen)
        return;
    const QString &target = *chosen;
    if (kind == LastThreeLower(target))
        CopyFile(source, target);
    else if (kind == QStringLiteral("jpg"))
        ConvertPicture(source, ChangeFileExt(target, QStringLiteral(".bmp")));
    else
        ConvertPicture(source, ChangeFileExt(target, QStringLiteral(".jpg")));
}

} // namespace

void TForm1::SpeedButton3Click()
{
    const std::optional<QString> name = SelectedFileName(*ListView1);
    if (!name || RefuseRecordingFile(*name))
        return;
    const QString source = SaveFolderPath(*name);
    const QString kind = LastThreeLower(source);
    if (!SaveDialog2) {
        CreateSaveDialogs();
        WatchShownFolder(*SaveDialog2, false);
        WatchShownFolder(*SaveDialog3, false);
    }
    if (kind == QStringLiteral("avi") || kind == QStringLiteral("wmv"))
        SaveVideoAs(*SaveDialog3, source, kind);
    else
        SavePictureAs(*SaveDialog2, source, kind);
}

void TForm1::SaveDialog2TypeChange()
{
    auto *box = SaveDialog2->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!box)
        return;
    const QString text = box->text();
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return;
    const int index = FilterIndex(*SaveDialog2);
    if (index == 1)
        box->setText(text.left(dot + 1) + QStringLiteral("jpg"));
    else if (index == 2)
        box->setText(text.left(dot + 1) + QStringLiteral("bmp"));
}
