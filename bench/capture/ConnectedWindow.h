#pragma once

// The whole program's windows made as at start, the main window shown and
// connected to the test camera and microphone through its own Connect.

#include "BenchSupport.h"

#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingUnit.h"

#include <QComboBox>

#include <cstdio>

// False, with the reason on stderr, when the camera did not connect.
inline bool ShowConnectedWindow(int frameRate)
{
    SetMessageBoxResponder([](const MessageBoxRequest &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return int(IDOK);
    });
    CreateForms();
    AutoConnectOnStart = false;
    Form1->show();
    RunEvents(500);
    UseTestDevices(*Form1->VideoGrabber1);
    SettingForm->cboVideoDevices->setCurrentIndex(Form1->VideoGrabber1->VideoDevice());
    RecordFrameRate = frameRate;
    Form1->ToolButton1->click();
    if (Form1->ToolButton1->text() == QStringLiteral("Disconnect"))
        return true;
    std::fprintf(stderr, "the test camera did not connect\n");
    return false;
}
