#pragma once
// The application object: start-up makes the program's directory the working directory, points
// the settings file there and runs the banner, inside whose destruction the diary window runs.
#include "CWinApp.h"

class CDiaryApp : public CWinApp {
public:
    CDiaryApp();
    bool InitInstance() override;
};
