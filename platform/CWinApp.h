#pragma once
// The application object: one per program, reached through AfxGetApp(). It holds the main window,
// the settings file's path and the display name, and reads and writes the settings file.
#include <QIcon>

#include <string>

class CWnd;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Called once by AfxWinMain. False: no message loop of the application's own follows.
    virtual bool InitInstance();
    // Called once at the end; its result is the process's exit status.
    virtual int ExitInstance();

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value) const;
    bool WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& value) const;

    QIcon LoadIcon(int id) const;

    // The program file's full path, as the kernel gives it; no length limit.
    static std::string ProgramPath();

    // Becomes null when the window it names is destroyed.
    CWnd* m_pMainWnd = nullptr;
    // Full path of the settings file.
    std::string m_pszProfileName;
    // The program file's name without its extension: the caption of the platform's own boxes.
    std::string m_pszAppName;
};

CWinApp* AfxGetApp();

// The program's entry: makes the Qt application, prepares it, runs InitInstance and ExitInstance
// of the one application object, and returns the exit status.
int AfxWinMain(int argc, char** argv);
