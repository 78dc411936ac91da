#pragma once
// An off-screen Qt Gui application for the whole test program, as the command line makes one
// when it exports: fonts and PDF writing, no display, no widgets.
#include <QGuiApplication>

#include <gtest/gtest.h>

class GuiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "print-test";
        static char* argv[] = {name, nullptr};
        m_app = new QGuiApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QGuiApplication* m_app = nullptr;
};
