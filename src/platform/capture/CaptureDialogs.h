#pragma once

#include "platform/capture/ColourControls.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace capture {

struct CompressorTuning;

// The camera's picture controls, applied live through preview while the dialog is
// up; true with the values in values on OK, false (and the old values applied
// again) on Cancel.
bool RunPictureControlsDialog(QWidget *parent, const QString &deviceName, const std::vector<ColourControl> &controls,
                              const std::function<void(const ColourValues &)> &preview, ColourValues &values);

// The camera's picture sizes and frame rates; true with the choice in selected on OK.
bool RunStreamFormatDialog(QWidget *parent, const QString &deviceName, const QStringList &formats, int &selected);

// The compressor's quality or bit rate; true with the value in value on OK.
bool RunCompressorDialog(QWidget *parent, const QString &title, const QString &compressorName,
                         const std::optional<CompressorTuning> &tuning, int &value);

} // namespace capture
