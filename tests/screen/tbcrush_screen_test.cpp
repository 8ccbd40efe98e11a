// tbcrush in a real terminal (tmux, 80 x 25): the seven boxes of its picture, the message
// window, and the progress line with its dots and exactly 64 ticks, while E waits at the
// overwrite question.
#include <gtest/gtest.h>

#include <string>

#include "tests/archiver/tbcrush_program_support.h"
#include "tests/screen/harness.h"

namespace tb::screen {
namespace {

constexpr int Blue = 1, LightGrey = 7, White = 15;

struct Corner {
    int column, row;
    const char* glyph;
};

TEST(TbcrushScreen, PictureMessageWindowDotsAndTicks) {
    testing::TempDir dir;
    testing::writeFile(dir / "big.dat", std::string(300000, 'x'));  // 74 blocks
    testing::writeFile(dir / "logofile", "notes");
    ASSERT_EQ(testing::tbcrush(dir, {"a", "arc", "big.dat", "logofile"}).exitCode, 0);
    std::filesystem::remove(dir / "big.dat");
    testing::setModified(dir / "logofile", 631152000);  // 1990: older than the entry

    ScreenSession s(LaunchOptions("tbcrush", dir.path(), {"e", "arc"}));
    ASSERT_TRUE(s.waitForText("'LOGOFI")) << s.capture().text();
    Screen scr = s.capture();

    // The boxes, where no later box covers them, in white on blue.
    const Corner corners[] = {
        {1, 1, "╔"},   {79, 1, "╗"},  {1, 24, "╚"},  {79, 24, "╝"},  // 1
        {7, 10, "║"},  {13, 10, "║"}, {7, 7, "═"},   {13, 22, "═"},  // 2, under 3 and 4
        {4, 6, "╔"},   {16, 6, "╗"},  {4, 7, "╚"},   {16, 7, "╝"},   // 3
        {4, 20, "╔"},  {23, 20, "╗"}, {4, 22, "╚"},  {23, 22, "╝"},  // 4
        {28, 19, "║"}, {32, 19, "║"}, {28, 17, "═"}, {32, 21, "═"},  // 5, under 6 and 7
        {25, 16, "╔"}, {35, 16, "╗"}, {25, 17, "╚"}, {35, 17, "╝"},  // 6
        {25, 21, "╔"}, {35, 21, "╗"}, {25, 22, "╚"}, {35, 22, "╝"},  // 7
        {40, 1, "═"},  {1, 12, "║"},  {79, 20, "║"}, {40, 24, "═"},
    };
    for (const Corner& c : corners) {
        EXPECT_EQ(scr.glyph(c.column, c.row), c.glyph) << c.column << "," << c.row;
        EXPECT_EQ(scr.foreground(c.column, c.row), White) << c.column << "," << c.row;
        EXPECT_EQ(scr.background(c.column, c.row), Blue) << c.column << "," << c.row;
    }
    EXPECT_EQ(scr.glyph(50, 20), " ");
    EXPECT_EQ(scr.foreground(50, 20), LightGrey);
    EXPECT_EQ(scr.background(50, 20), Blue);

    // The message window, columns 19 to 74 from row 8.
    EXPECT_EQ(scr.text(8, 19, 43), "Packed Source : 'ARC.LIS'");
    EXPECT_EQ(scr.foreground(19, 8), White);
    EXPECT_EQ(scr.background(19, 8), Blue);
    // The progress line: the label, 64 dots (42 fit, the rest wrap into the next row, which
    // the label, "Please wait.." and the ticks then cover).
    EXPECT_EQ(scr.text(10, 19, 74), "  Unpacking  :" + std::string(42, '.'));
    EXPECT_EQ(scr.text(11, 19, 45), "  Unpacking  :Please wait..");
    EXPECT_TRUE(scr.blink(33, 11));
    EXPECT_FALSE(scr.blink(19, 11));
    // Ticks on the standard error stream: to column 74, then on from column 32 of the next row.
    EXPECT_EQ(scr.text(11, 46, 74), std::string(29, '0'));
    EXPECT_EQ(scr.text(12, 32, 66), std::string(35, '0'));
    EXPECT_EQ(scr.text(12, 67, 73), " Done !");

    s.sendText("n");
    EXPECT_EQ(s.waitForExit(), 0);
    EXPECT_EQ(testing::readFile(dir / "logofile"), "notes");
    EXPECT_EQ(testing::readFile(dir / "big.dat"), std::string(300000, 'x'));
}

}  // namespace
}  // namespace tb::screen
