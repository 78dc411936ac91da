#pragma once
// The diary windows work in the working directory and the application's settings file: each test
// gets a fresh folder for both (and a state folder for the recovery files), boxes are answered instead of
// shown, and today is 5 September 2011.
#include "CWinApp.h"
#include "Clock.h"
#include "MessageBox.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class DiaryFolder : public ::testing::Test {
protected:
    static constexpr const char* kTodayKey = "110905";
    static QDate Today() { return QDate(2011, 9, 5); }

    void SetUp() override {
        Clock::setTodayForTests(Today());
        ::setenv("XDG_STATE_HOME", stateHome.path().c_str(), 1);   // recovery files go under it
        ::setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1); // the tool windows' sizes
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        AfxGetApp()->m_pszProfileName = folder.file("hiyomicho.ini");
        AfxGetApp()->m_pMainWnd = nullptr;
        SetMessageBoxHook([this](const QString& text, const QString&, UINT) {
            boxes.push_back(text);
            return IDNO;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        AfxGetApp()->m_pMainWnd = nullptr;
        std::filesystem::current_path(m_previous);
        Clock::setTodayForTests(std::nullopt);
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
    }

    TempDir folder;
    TempDir stateHome;
    TempDir configHome;
    std::vector<QString> boxes;

private:
    std::filesystem::path m_previous;
};
