#pragma once
// The application object: start-up makes the diary folder (the one named with --dir, or the
// program's directory) the working directory, points the settings file at its place and runs the
// banner, inside whose destruction the diary window runs.
#include "CWinApp.h"

class CDiaryApp : public CWinApp {
public:
    CDiaryApp();
    bool InitInstance() override;
};
