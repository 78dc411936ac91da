#include "MonthArrowStyle.h"
#include "MonthCalendar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An icon theme whose arrows are red squares and whose "go-up" is a blue one: an arrow taken from
// the theme shows at once.
class MonthArrowStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(themes.isValid());
        QDir root(themes.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("marked/16x16/actions")));
        QFile index(root.filePath(QStringLiteral("marked/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=marked\nDirectories=16x16/actions\n\n"
                    "[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n");
        index.close();
        const struct {
            const char* name;
            Qt::GlobalColor colour;
        } icons[] = {{"go-previous", Qt::red}, {"go-next", Qt::red}, {"go-up", Qt::blue}};
        for (const auto& icon : icons) {
            QImage square(16, 16, QImage::Format_ARGB32);
            square.fill(icon.colour);
            ASSERT_TRUE(
                square.save(root.filePath(QStringLiteral("marked/16x16/actions/%1.png").arg(icon.name))));
        }
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("marked"));
    }
    void TearDown() override { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    // The picture on a month arrow of a calendar made under the application's style now.
    static QImage arrowPicture(const char* objectName, QIcon::Mode mode = QIcon::Normal) {
        MonthCalendar calendar;
        auto* button = calendar.calendarWidget()->findChild<QToolButton*>(QString::fromLatin1(objectName));
        if (button == nullptr)
            return {};
        return button->icon().pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    struct Counts {
        int red = 0, left = 0, right = 0, other = 0;
    };
    static Counts count(const QImage& image, QColor expected) {
        Counts c;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0)
                    continue;
                if (pixel.red() > 200 && pixel.green() < 50 && pixel.blue() < 50)
                    ++c.red;
                else if (pixel.rgb() != expected.rgb())
                    ++c.other;
                (x < image.width() / 2 ? c.left : c.right) += 1;
            }
        return c;
    }

    QTemporaryDir themes;
};

TEST_F(MonthArrowStyleTest, PlainStyleTakesTheArrowsFromTheIconTheme) {
    // Shows that the theme above is read: without the style, the arrows are its red squares.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QImage previous = arrowPicture("qt_calendar_prevmonth");
    ASSERT_FALSE(previous.isNull());
    EXPECT_GT(count(previous, Qt::white).red, 100);
}

TEST_F(MonthArrowStyleTest, ArrowsAreTrianglesInTheMonthNamesColourPointingTheirWay) {
    QApplication::setStyle(new MonthArrowStyle);
    const QColor onBar = QApplication::palette().color(QPalette::HighlightedText);
    const QImage previous = arrowPicture("qt_calendar_prevmonth");
    const QImage next = arrowPicture("qt_calendar_nextmonth");
    ASSERT_FALSE(previous.isNull());
    ASSERT_FALSE(next.isNull());

    const Counts back = count(previous, onBar);
    const Counts on = count(next, onBar);
    EXPECT_EQ(back.red, 0);
    EXPECT_EQ(on.red, 0);
    // Every drawn pixel in the one colour; the antialiased edge differs in alpha only.
    EXPECT_EQ(back.other, 0);
    EXPECT_EQ(on.other, 0);
    EXPECT_GT(back.left + back.right, 20);
    // A triangle's tip holds fewer pixels than its base.
    EXPECT_LT(back.left, back.right) << "the previous-month arrow points left";
    EXPECT_GT(on.left, on.right) << "the next-month arrow points right";

    // Under the mouse the button is raised in the button's colour: the arrow takes its text colour.
    const QColor onButton = QApplication::palette().color(QPalette::ButtonText);
    ASSERT_NE(onButton.rgb(), onBar.rgb());
    const Counts raised = count(arrowPicture("qt_calendar_prevmonth", QIcon::Active), onButton);
    EXPECT_EQ(raised.red, 0);
    EXPECT_EQ(raised.other, 0);
    EXPECT_LT(raised.left, raised.right);
}

TEST_F(MonthArrowStyleTest, EveryOtherIconStillComesFromTheDesktop) {
    QApplication::setStyle(new MonthArrowStyle);
    const QImage up = QApplication::style()
                          ->standardIcon(QStyle::SP_ArrowUp)
                          .pixmap(16, 16)
                          .toImage()
                          .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(up.isNull());
    EXPECT_EQ(up.pixelColor(8, 8), QColor(Qt::blue));
}

} // namespace
