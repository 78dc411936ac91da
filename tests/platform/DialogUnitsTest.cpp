/*
 * Checks the chain that turns dialog-template units into pixels. MulDiv scales with rounding.
 * BaseUnitsFromMetrics turns the width of a 52-letter alphabet and a height into base units.
 * DialogToPixels scales a template rectangle by those units, and TemplateFont builds the font the
 * units are measured from. The last test ties the chain to the real diary template and the
 * screen's resolution.
 */
#include "DialogUnits.h"
#include "DialogTemplate.h"
#include "Resources.h"
#include "resource.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

struct MulDivCase {
    const char* name;
    int number, numerator, denominator, expected;
};
void PrintTo(const MulDivCase& row, std::ostream* out) {
    *out << row.name;
}

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsHalfAwayFromZero) {
    const MulDivCase& c = GetParam();
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected);
}

// 7×6/4 = 10.5 rounds to 11 and −10.5 to −11. 5×5/8 = 3.125 gives 3. A zero denominator gives −1.
// 2000000000×3 overflows int, so the product must be held wider before dividing.
INSTANTIATE_TEST_SUITE_P(Table, MulDivTest,
                         ::testing::Values(MulDivCase{"exact", 8, 6, 4, 12},
                                           MulDivCase{"half_up", 7, 6, 4, 11},
                                           MulDivCase{"below_half", 5, 5, 8, 3},
                                           MulDivCase{"negative_half", -7, 6, 4, -11},
                                           MulDivCase{"negative_denominator", 7, 6, -4, -11},
                                           MulDivCase{"zero_denominator", 7, 6, 0, -1},
                                           MulDivCase{"no_overflow", 2000000000, 3, 4, 1500000000}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BaseUnitsCase {
    const char* name;
    int alphabetWidth, height;
    DialogBaseUnits expected;
};
void PrintTo(const BaseUnitsCase& row, std::ostream* out) {
    *out << row.name;
}

class BaseUnitsTest : public ::testing::TestWithParam<BaseUnitsCase> {};

// The average width is (width/26 + 1)/2 in integer arithmetic: 312/26 = 12 gives 6, 286/26 = 11
// gives 6, 285/26 = 10 gives 5, 416/26 = 16 gives 8. The height passes through.
TEST_P(BaseUnitsTest, AverageWidthRoundedAsTheWindowSystemDoes) {
    const BaseUnitsCase& c = GetParam();
    EXPECT_EQ(BaseUnitsFromMetrics(c.alphabetWidth, c.height), c.expected);
}

// 52 letters: width / 26 is twice the average; adding one before halving rounds half up.
INSTANTIATE_TEST_SUITE_P(Table, BaseUnitsTest,
                         ::testing::Values(BaseUnitsCase{"exact_6", 312, 12, {6, 12}},
                                           BaseUnitsCase{"half_rounds_up", 286, 13, {6, 13}},
                                           BaseUnitsCase{"just_below_half", 285, 13, {5, 13}},
                                           BaseUnitsCase{"wide_font", 416, 16, {8, 16}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PixelsCase {
    const char* name;
    DialogBaseUnits units;
    int x, y, cx, cy;
    QRect expected;
};
void PrintTo(const PixelsCase& row, std::ostream* out) {
    *out << row.name;
}

class DialogToPixelsTest : public ::testing::TestWithParam<PixelsCase> {};

TEST_P(DialogToPixelsTest, ScalesEachCoordinateOnItsOwn) {
    const PixelsCase& c = GetParam();
    EXPECT_EQ(DialogToPixels(c.units, c.x, c.y, c.cx, c.cy), c.expected);
}

// x and width scale as MulDiv(v, units.x, 4), y and height as MulDiv(v, units.y, 8). The calendar
// gives 7×6/4 = 10.5 → 11, 20×12/8 = 30, 93×6/4 = 139.5 → 140, 123×12/8 = 184.5 → 185. Width is
// scaled from cx itself, not derived from the right edge.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogToPixelsTest,
    ::testing::Values(PixelsCase{"diary_window", {6, 12}, 0, 0, 318, 255, QRect(0, 0, 477, 383)},
                      PixelsCase{"calendar", {6, 12}, 7, 20, 93, 123, QRect(11, 30, 140, 185)},
                      PixelsCase{"save_button", {6, 13}, 50, 234, 40, 14, QRect(75, 380, 60, 23)},
                      PixelsCase{"splash", {6, 12}, 0, 0, 237, 48, QRect(0, 0, 356, 72)},
                      PixelsCase{"odd_units", {7, 15}, 3, 3, 5, 5, QRect(5, 6, 9, 9)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateFontTest, NinePointFaceBecomesIpaPGothicAtTheScreensResolution) {
    const DialogTemplate* diary = Resources::FindDialog(IDD_DIARY);
    ASSERT_NE(diary, nullptr);
    const QFont font = TemplateFont(*diary);
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    // Nine points at the screen's resolution: at 96 dpi, 9×96/72 = 12 pixels.
    EXPECT_EQ(font.pixelSize(), MulDiv(9, dpi, 72));
    // QFontInfo reports the font actually resolved, so this passes only where the IPAPGothic face
    // is installed.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));

    const DialogBaseUnits units = BaseUnitsOf(font);
    EXPECT_GT(units.x, 0);
    // The vertical base unit must be at least the font's pixel size.
    EXPECT_GE(units.y, font.pixelSize());
}

} // namespace
