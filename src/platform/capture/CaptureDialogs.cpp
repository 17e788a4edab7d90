/*
 * Builds three modal dialogs for a capture device on one shared FormDialog: a slider per picture
 * control, a combo box of stream formats, and a combo or spin box for one compressor setting. Each
 * runs exec and writes its out-parameter only when accepted. The stream-format and compressor
 * dialogs show a note and return false when there is nothing to set. The picture dialog with no
 * controls still returns true on OK, with values unchanged. Editors get object names, so they can
 * be found by name.
 */
#include "platform/capture/CaptureDialogs.h"
#include "platform/capture/Compressors.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace capture {
namespace {

// A modal dialog with a form and OK/Cancel (or only OK when there is nothing to set).
class FormDialog : public QDialog
{
public:
    FormDialog(QWidget *parent, const QString &title, bool anythingToSet) : QDialog(parent)
    {
        setWindowTitle(title);
        setModal(true);
        auto *layout = new QVBoxLayout(this);
        form = new QFormLayout;
        layout->addLayout(form);
        // With nothing to set only OK is offered, though closing the window still rejects.
        auto *buttons = new QDialogButtonBox(anythingToSet ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                           : QDialogButtonBox::Ok,
                                             this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    void AddNote(const QString &text) { form->addRow(new QLabel(text, this)); }

    QFormLayout *form;
};

} // namespace

bool RunPictureControlsDialog(QWidget *parent, const QString &deviceName, const std::vector<ColourControl> &controls,
                              const std::function<void(const ColourValues &)> &preview, ColourValues &values)
{
    FormDialog dialog(parent, QStringLiteral("%1 Properties").arg(deviceName), !controls.empty());
    if (controls.empty())
        dialog.AddNote(QStringLiteral("This device has no picture controls."));
    // before holds the caller's values plus each control's current value where the caller had
    // none, so Cancel can set back every control shown, not just those the caller knew.
    ColourValues before = values;
    for (const ColourControl &control : controls) {
        if (!before.contains(control.label))
            before.insert(control.label, control.value);
    }
    // shown starts as before; each slider move updates its label, and preview gets the whole set,
    // so moving Brightness to 40 previews before with Brightness at 40.
    ColourValues shown = before;
    for (const ColourControl &control : controls) {
        auto *slider = new QSlider(Qt::Horizontal, &dialog);
        slider->setObjectName(QStringLiteral("PictureControl:%1").arg(control.label));
        slider->setRange(control.minimum, control.maximum);
        slider->setValue(before.value(control.label));
        // The handler holds references to shown and preview, which live until this function
        // returns, after exec has finished.
        QObject::connect(slider, &QSlider::valueChanged, &dialog, [&shown, &preview, label = control.label](int value) {
            shown.insert(label, value);
            preview(shown);
        });
        dialog.form->addRow(control.label + QLatin1Char(':'), slider);
    }
    // Cancel previews before again, so the device is set back to what it showed when the dialog
    // opened; values is left untouched.
    if (dialog.exec() != QDialog::Accepted) {
        preview(before);
        return false;
    }
    // values gets every control's value, plus any entries the caller had for labels not among the
    // controls.
    values = shown;
    return true;
}

bool RunStreamFormatDialog(QWidget *parent, const QString &deviceName, const QStringList &formats, int &selected)
{
    FormDialog dialog(parent, QStringLiteral("%1 Stream Format").arg(deviceName), !formats.isEmpty());
    if (formats.isEmpty()) {
        dialog.AddNote(QStringLiteral("This device offers no fixed picture sizes."));
        dialog.exec();
        return false;
    }
    auto *choice = new QComboBox(&dialog);
    choice->setObjectName(QStringLiteral("StreamFormats"));
    choice->addItems(formats);
    choice->setCurrentIndex(selected);
    dialog.form->addRow(QStringLiteral("Size and frame rate:"), choice);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    selected = choice->currentIndex();
    return true;
}

bool RunCompressorDialog(QWidget *parent, const QString &title, const QString &compressorName,
                         const std::optional<CompressorTuning> &tuning, int &value)
{
    FormDialog dialog(parent, QStringLiteral("%1 - %2").arg(title, compressorName), tuning.has_value());
    if (!tuning) {
        dialog.AddNote(QStringLiteral("This compressor has no settings."));
        dialog.exec();
        return false;
    }
    QWidget *editor = nullptr;
    std::function<int()> chosen;
    // A list of choices gives a combo box whose item data holds each value; otherwise a spin box
    // bounded by minimum and maximum.
    if (!tuning->choices.empty()) {
        auto *combo = new QComboBox(&dialog);
        for (int choice : tuning->choices)
            combo->addItem(QString::number(choice), choice);
        const int current = combo->findData(value);
        // A value not among the choices falls back to the item holding defaultValue.
        combo->setCurrentIndex(current >= 0 ? current : combo->findData(tuning->defaultValue));
        chosen = [combo] { return combo->currentData().toInt(); };
        editor = combo;
    } else {
        auto *spin = new QSpinBox(&dialog);
        spin->setRange(tuning->minimum, tuning->maximum);
        // QSpinBox clamps a value outside the range to the nearest bound.
        spin->setValue(value);
        chosen = [spin] { return spin->value(); };
        editor = spin;
    }
    editor->setObjectName(QStringLiteral("CompressorSetting"));
    dialog.form->addRow(tuning->label, editor);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Read through chosen, so the same line serves whichever editor was built.
    value = chosen();
    return true;
}

} // namespace capture
