// Restoring and storing the diary window's placement against a window that records what it is asked.
#include "WindowPlacement.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Records every call in order; CenterWindow centres the current outer size on the work area, as the
// platform does.
class RecordingWindow : public PlacementWindow {
public:
    // Returned as is by GetWindowPlacement; tests set it before storing.
    WindowPlacementRecord placement;
    Rect workArea{0, 0, 1920, 1040};
    // The last rectangle set by MoveWindow or CenterWindow, as left, top, right and bottom.
    Rect outer;
    // One string per call, so tests can compare both which calls were made and their order.
    std::vector<std::string> calls;

    WindowPlacementRecord GetWindowPlacement() const override { return placement; }
    void MoveWindow(int x, int y, int width, int height, bool repaint) override {
        outer = {x, y, x + width, y + height};
        calls.push_back("Move " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) +
                        "x" + std::to_string(height) + (repaint ? " repaint" : ""));
    }
    Rect WorkArea() const override { return workArea; }
    void CenterWindow() override {
        const Point at = CentreWithin(outer.Width(), outer.Height(), workArea, workArea);
        outer = {at.x, at.y, at.x + outer.Width(), at.y + outer.Height()};
        calls.push_back("Center");
    }
    void ShowWindow(int showCommand) override { calls.push_back("Show " + std::to_string(showCommand)); }
    void UpdateWindow() override { calls.push_back("Update"); }
};

class WindowPlacementTest : public testing::Test {
protected:
    TempDir dir;
    // Built after dir, whose path it takes; WriteIni writes to the same path.
    ProfileFile profile{dir.File("hiyomicho.ini")};
    RecordingWindow window;

    void WriteIni(const std::string& bytes) { WriteBytes(profile.Path(), bytes); }
};

TEST_F(WindowPlacementTest, NoFileGivesDefaultPlacementCentredAndShownNormally) {
    RestoreWindowPlacement(profile, window);
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"Move 0,0 640x480 repaint", "Center", "Show 1", "Update"}));
    // On the 1920x1040 work area the 640x480 window is centred at 960 - 320 = 640 and 520 - 240 =
    // 280.
    EXPECT_EQ(window.outer, (Rect{640, 280, 1280, 760}));
    EXPECT_FALSE(std::filesystem::exists(profile.Path())); // reading never creates the file
}

TEST_F(WindowPlacementTest, DefaultPlacementOnAWorkAreaNotAtTheOrigin) {
    window.workArea = {100, 50, 1380, 1010}; // bars along the left and top edges
    RestoreWindowPlacement(profile, window);
    // The centre is (100 + 1380) / 2 = 740 and (50 + 1010) / 2 = 530; less half the window, that
    // gives 420 and 290.
    EXPECT_EQ(window.outer, (Rect{420, 290, 1060, 770}));
}

TEST_F(WindowPlacementTest, DefaultPlacementOnAWorkAreaSmallerThanTheWindowStartsAtItsCorner) {
    window.workArea = {10, 20, 610, 420};
    RestoreWindowPlacement(profile, window);
    // Centring 640x480 in this 600x400 area would give -10, -20, so the window starts at the
    // area's corner, 10, 20, instead.
    EXPECT_EQ(window.outer, (Rect{10, 20, 650, 500}));
}

TEST_F(WindowPlacementTest, DefaultPlacementCentreTruncatesTowardZero) {
    window.workArea = {-1001, -601, 0, 0}; // a primary screen left of and above the origin
    RestoreWindowPlacement(profile, window);
    // (-1001 + 0) / 2 = -500, minus 320; (-601) / 2 = -300, minus 240.
    EXPECT_EQ(window.outer, (Rect{-820, -540, -180, -60}));
}

TEST_F(WindowPlacementTest, StoredRectangleIsAppliedUnchangedWithoutRepaint) {
    WriteIni("[Window]\r\nLeft=-1500\r\nTop=-20\r\nRight=-700\r\nBottom=580\r\nShow=3\r\n");
    RestoreWindowPlacement(profile, window);
    // A stored 800x600 rectangle is moved to without repaint and without Center, and the stored
    // show value 3 is passed on.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"Move -1500,-20 800x600", "Show 3", "Update"}));
}

TEST_F(WindowPlacementTest, StoredRectangleOffEveryScreenIsNotPulledBack) {
    WriteIni("[Window]\r\nLeft=5000\r\nTop=4000\r\nRight=5100\r\nBottom=4050\r\n");
    RestoreWindowPlacement(profile, window);
    // The missing Show key reads as 1.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"Move 5000,4000 100x50", "Show 1", "Update"}));
}

struct EmptyCase {
    const char* name;
    const char* ini;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EmptyCase& c, std::ostream* os) {
    *os << c.name;
}

// A rectangle counts as empty when Right is not past Left or Bottom is not past Top. Non-numeric
// edges all read as 0 and so are equal. Only the first two calls are checked, so the show value in
// OnlyShowStored plays no part.
class EmptyRectangleTest : public WindowPlacementTest, public testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyRectangleTest, GivesTheDefaultPlacement) {
    WriteIni(GetParam().ini);
    RestoreWindowPlacement(profile, window);
    ASSERT_GE(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0], "Move 0,0 640x480 repaint");
    EXPECT_EQ(window.calls[1], "Center");
}

const EmptyCase kEmptyCases[] = {
    {"RightEqualsLeft", "[Window]\r\nLeft=100\r\nTop=0\r\nRight=100\r\nBottom=500\r\n"},
    {"BottomEqualsTop", "[Window]\r\nLeft=0\r\nTop=300\r\nRight=700\r\nBottom=300\r\n"},
    {"RightBeforeLeft", "[Window]\r\nLeft=100\r\nTop=0\r\nRight=-100\r\nBottom=500\r\n"},
    {"NonNumericEdges", "[Window]\r\nLeft=a\r\nTop=b\r\nRight=c\r\nBottom=d\r\n"},
    {"OnlyShowStored", "[Window]\r\nShow=3\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EmptyRectangleTest, testing::ValuesIn(kEmptyCases),
                         [](const testing::TestParamInfo<EmptyCase>& info) { return info.param.name; });

class ShowValueTest : public WindowPlacementTest, public testing::WithParamInterface<const char*> {};

TEST_P(ShowValueTest, IsHandedToTheWindowAsRead) {
    const std::string value = GetParam();
    WriteIni("[Window]\r\nShow=" + value + "\r\n");
    RestoreWindowPlacement(profile, window);
    // With no stored rectangle there are four calls: default move, Center, Show and Update. The
    // expected value is the stored text passed through std::stoi, so -4 and 99 pass through
    // unchanged.
    ASSERT_EQ(window.calls.size(), 4u);
    EXPECT_EQ(window.calls[2], "Show " + std::to_string(std::stoi(value)));
    EXPECT_EQ(window.calls[3], "Update");
}

INSTANTIATE_TEST_SUITE_P(Values, ShowValueTest, testing::Values("0", "1", "2", "3", "7", "11", "-4", "99"));

TEST_F(WindowPlacementTest, NonNumericShowIsZero) {
    WriteIni("[Window]\r\nShow=max\r\n");
    RestoreWindowPlacement(profile, window);
    // A value without digits reads as 0 under the integer rule, not as the default 1.
    EXPECT_EQ(window.calls[2], "Show 0");
}

TEST_F(WindowPlacementTest, StoreCreatesTheFileWithTheSixKeysInOrder) {
    window.placement = {{-8, 12, 1272, 1012}, SW_SHOWMAXIMIZED};
    StoreWindowPlacement(profile, window, "110905");
    // The expected text takes SW_SHOWMAXIMIZED as 3.
    EXPECT_EQ(ReadBytes(profile.Path()),
              "[Window]\r\nLeft=-8\r\nTop=12\r\nRight=1272\r\nBottom=1012\r\nShow=3\r\n"
              "[Info]\r\nDate=110905\r\n");
}

TEST_F(WindowPlacementTest, StoreKeepsAPersonsOwnSectionsAndKeys) {
    WriteIni("; written by hand\r\n[Mine]\r\nColour=blue\r\n\r\n[Window]\r\nLeft=1\r\nNote=keep\r\nShow=1\r\n"
             "\r\n[Info]\r\nDate=000101\r\nWho=me\r\n");
    window.placement = {{10, 20, 650, 500}, SW_SHOWMINIMIZED};
    StoreWindowPlacement(profile, window, "240229");
    // Left and Show already exist and are replaced in place. Top, Right and Bottom follow Show,
    // the section's last key, before the blank line. Date is replaced, and Who stays.
    EXPECT_EQ(ReadBytes(profile.Path()),
              "; written by hand\r\n[Mine]\r\nColour=blue\r\n\r\n[Window]\r\nLeft=10\r\n"
              "Note=keep\r\nShow=2\r\nTop=20\r\nRight=650\r\nBottom=500\r\n\r\n"
              "[Info]\r\nDate=240229\r\nWho=me\r\n");
}

TEST_F(WindowPlacementTest, StoredPlacementRestoresTheSame) {
    window.placement = {{-1900, -30, -1100, 570}, SW_SHOWMINIMIZED};
    StoreWindowPlacement(profile, window, "110905");
    RecordingWindow next;
    RestoreWindowPlacement(profile, next);
    // 800x600 from -1900, -30 is not empty, so the restore skips Center and the move has no
    // repaint.
    EXPECT_EQ(next.calls, (std::vector<std::string>{"Move -1900,-30 800x600", "Show 2", "Update"}));
}

TEST_F(WindowPlacementTest, DateIsNeverRead) {
    WriteIni("[Info]\r\nDate=garbage\r\n");
    RestoreWindowPlacement(profile, window);
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"Move 0,0 640x480 repaint", "Center", "Show 1", "Update"}));
}

TEST_F(WindowPlacementTest, StoreIntoAnUnwritableFileChangesNothing) {
    std::filesystem::create_directory(profile.Path());
    window.placement = {{1, 2, 3, 4}, SW_SHOWNORMAL};
    // Success is judged only from the file system: the directory must remain and no other entry
    // may appear.
    StoreWindowPlacement(profile, window, "110905");
    EXPECT_TRUE(std::filesystem::is_directory(profile.Path()));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hiyomicho.ini"});
}

} // namespace
